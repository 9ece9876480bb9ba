// Result columns through ODBC: what each column holds, and its value in a fetched row.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "src/db/sql_server/odbc_handles.hpp"
#include "src/db/sql_server/values.hpp"

namespace ve::db::sql_server {

struct ColumnInfo {
  Column column;
  std::uint8_t scale = 0;  // fractional-second digits of the time kinds
};

// The columns of the current result set. Fails, with a "Conversion error: …" text, on
// a column type that has no JSON form (sql_variant, CLR types).
std::expected<std::vector<ColumnInfo>, std::string> describe_columns(SQLHSTMT statement, SQLSMALLINT count);

// Column `index` (from 1) of the current row; absent for NULL. Fails with the call's
// return code when the driver refuses, or with a conversion text.
struct ReadFailure {
  SQLRETURN rc = SQL_ERROR;
  std::string conversion;  // set when the driver's value could not be read as its type
};
std::expected<std::optional<Value>, ReadFailure> read_value(SQLHSTMT statement, SQLUSMALLINT index,
                                                            const ColumnInfo& info);

}  // namespace ve::db::sql_server
