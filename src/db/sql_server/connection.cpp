#include "src/db/sql_server/connection.hpp"

#include "src/platform/net/tcp_probe.hpp"

namespace ve::db {

std::expected<SqlServerConnection, DbError> open_sql_server_connection(const DbConfig& config,
                                                                       const SqlServerLimits& limits) {
  // The client opens its own socket and cannot be handed one; resolving the host and
  // trying its addresses here gives the system's own failure texts, and the host is
  // taken as a name only (a "\instance" or ",port" in it means nothing to the client).
  const std::string host = config.host == "." ? "localhost" : config.host;
  auto address = platform::find_accepting_address(host, config.port, limits.login);
  if (!address) return std::unexpected(DbError{DbError::Kind::Connection, "Failed to connect: " + address.error()});

  sql_server::ClientSettings settings{*address,        config.port,  config.database, config.username,
                                      config.password, limits.login, limits.query};
  auto connection = sql_server::Connection::open(settings);
  if (connection) return std::move(*connection);
  const auto& error = connection.error();
  if (error.kind == sql_server::ClientError::Kind::Failed)
    return std::unexpected(DbError{DbError::Kind::Authentication, "Auth failed: " + error.text});
  return std::unexpected(DbError{DbError::Kind::Connection, "Failed to connect: " + error.text});
}

std::expected<std::string, DbError> fetch_server_version(const DbConfig& config, const SqlServerLimits& limits) {
  auto connection = open_sql_server_connection(config, limits);
  if (!connection) return std::unexpected(connection.error());
  sql_server::Reply reply = (*connection)->batch("SELECT @@VERSION");
  connection->reset();  // closed before the answer is handed back
  if (reply.error)
    return std::unexpected(
        DbError{DbError::Kind::Query,
                (reply.error_after_columns ? "Failed to read result: " : "Query failed: ") + reply.error->text});
  if (reply.rows.empty()) return std::unexpected(DbError{DbError::Kind::Query, "No result returned"});
  const auto& first = reply.rows.front().values;
  const std::string* banner = first.empty() || !first[0] ? nullptr : std::get_if<std::string>(&*first[0]);
  if (!banner) return std::unexpected(DbError{DbError::Kind::Query, "No version column"});
  return *banner;
}

}  // namespace ve::db
