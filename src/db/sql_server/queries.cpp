/*
 * Runs a request on a connection opened just for it, turning JSON values into positional
 * parameters and the reply into row objects or a total count. Both entry points open, execute,
 * close and only then look at the reply, which owns its data. A failed open is passed on as it is,
 * while a request error becomes a DbError of kind Query.
 */
#include "src/db/sql_server/queries.hpp"

#include <numeric>

#include "src/db/sql_server/json_parameters.hpp"
#include "src/db/sql_server/row_json.hpp"

namespace ve::db {
namespace {

sql_server::Statement statement_of(const std::string& query, std::vector<nlohmann::json> values) {
  sql_server::Statement statement{query, {}};
  for (auto& value : values) sql_server_bind_json_value(statement, std::move(value));
  return statement;
}

}  // namespace

std::expected<RowObjects, DbError> run_sql_server_query(const DbConfig& config, const std::string& query,
                                                        std::vector<nlohmann::json> values,
                                                        const SqlServerLimits& limits) {
  auto connection = open_sql_server_connection(config, limits);
  if (!connection) return std::unexpected(connection.error());
  auto reply = (*connection)->execute(statement_of(query, std::move(values)), sql_server::Connection::Keep::Rows);
  // The arrow reaches the pointer inside the expected, so this drops the connection itself; doing
  // it before the error check closes it on both paths.
  connection->reset();
  if (reply.error)
    return std::unexpected(
        DbError{DbError::Kind::Query,
                (reply.error_after_columns ? "Failed to etch results: " : "Query failed: ") + reply.error->text});
  RowObjects rows;
  rows.reserve(reply.rows.size());
  for (auto& row : reply.rows) rows.push_back(sql_row_to_json(std::move(row)));
  return rows;
}

std::expected<std::uint64_t, DbError> run_sql_server_statement(const DbConfig& config, const std::string& query,
                                                               std::vector<nlohmann::json> values,
                                                               const SqlServerLimits& limits) {
  auto connection = open_sql_server_connection(config, limits);
  if (!connection) return std::unexpected(connection.error());
  // With Counts the reader still fetches each result set to its end but stores no rows.
  auto reply = (*connection)->execute(statement_of(query, std::move(values)), sql_server::Connection::Keep::Counts);
  connection->reset();
  if (reply.error) return std::unexpected(DbError{DbError::Kind::Query, "Execute failed: " + reply.error->text});
  // The typed zero makes the sum run in 64 bits instead of int; no counts at all give 0.
  return std::accumulate(reply.counts.begin(), reply.counts.end(), std::uint64_t{0});
}

}  // namespace ve::db
