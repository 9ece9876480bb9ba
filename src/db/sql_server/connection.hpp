// The one way the backend reaches SQL Server: a connection opened from the page's
// DbConfig for one command call and closed at its end, and the connection test.
#pragma once
#include <chrono>
#include <expected>
#include <memory>
#include <string>

#include "src/db/sql_server/client.hpp"
#include "src/db/sql_server/db_error.hpp"
#include "src/db/sql_server/db_instances.hpp"

namespace ve::db {

// Time limits that the Parts leave open: a server that accepts TCP but does not answer
// must not hold a command (and the page's call) for ever.
struct SqlServerLimits {
  std::chrono::seconds login{15};   // TCP connect, pre-login, TLS, login
  std::chrono::seconds query{120};  // each wait for the server's answer to a request
};

using SqlServerConnection = std::unique_ptr<sql_server::Connection>;

// A "connection" DbError ("Failed to connect: …") when no TCP connection can be made or
// the login does not answer in time; an "authentication" one ("Auth failed: …") when
// anything after the TCP connect fails.
std::expected<SqlServerConnection, DbError> open_sql_server_connection(const DbConfig& config,
                                                                       const SqlServerLimits& limits = {});

// "SELECT @@VERSION" on a connection of its own: the server's banner, unchanged.
std::expected<std::string, DbError> fetch_server_version(const DbConfig& config, const SqlServerLimits& limits = {});

}  // namespace ve::db
