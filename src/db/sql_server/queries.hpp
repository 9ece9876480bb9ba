// The page's SQL on a connection of its own: sent unchanged through sp_executesql with
// the values bound by position as @P1..@Pn, then the connection is closed.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/db/sql_server/connection.hpp"
#include "src/db/sql_server/db_error.hpp"
#include "src/db/sql_server/db_instances.hpp"

namespace ve::db {

using RowObjects = std::vector<nlohmann::ordered_json>;

// The rows of every result set, in the order the server sent them. A failure before
// the first column description is "Query failed: …", one after it "Failed to etch
// results: …"; a server error anywhere fails the whole request, with no rows.
std::expected<RowObjects, DbError> run_sql_server_query(const DbConfig& config, const std::string& query,
                                                        std::vector<nlohmann::json> values,
                                                        const SqlServerLimits& limits = {});

// The sum of the row counts the driver hands over; a failure is "Execute failed: …".
// FreeTDS's ODBC driver hands over each result set's count but, of the statements
// between two result sets, only the last one's: a single statement's count is exact,
// while two UPDATEs in one request report the second alone.
std::expected<std::uint64_t, DbError> run_sql_server_statement(const DbConfig& config, const std::string& query,
                                                               std::vector<nlohmann::json> values,
                                                               const SqlServerLimits& limits = {});

}  // namespace ve::db
