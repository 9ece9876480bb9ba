// One SQL statement run with values and rows in the page's JSON terms. Values
// bind by number: "$n" (or "?n", ":n", "@n") takes the n-th value wherever it
// stands in the text, a bare "?" the next one. Strings bind as TEXT, integers as
// INTEGER, other numbers as REAL, null as NULL, booleans as the TEXT "true" or
// "false", arrays and objects as the TEXT of their JSON. Rows come back as
// objects keyed by column name: INTEGER and REAL as numbers, TEXT as strings,
// NULL as null, BLOB as an array of bytes.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/sqlite/sqlite.hpp"

namespace ve::sqlite {

// Errors are texts for the page: SQLite's own after "database error: ", or what
// was wrong with the call.
std::expected<nlohmann::ordered_json, std::string> select_rows(sqlite::Connection& db, std::string_view query,
                                                               const nlohmann::json& values);

struct ExecuteOutcome {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

std::expected<ExecuteOutcome, std::string> execute_statement(sqlite::Connection& db, std::string_view query,
                                                             const nlohmann::json& values);

}  // namespace ve::sqlite
