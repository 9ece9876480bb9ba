// What a Connection holds through ODBC.
#pragma once
#include <chrono>

#include "src/db/sql_server/client.hpp"
#include "src/db/sql_server/odbc_handles.hpp"

namespace ve::db::sql_server {

struct Connection::Handles {
  OdbcHandle<SQL_HANDLE_DBC> dbc;
  bool connected = false;
  std::chrono::seconds query_timeout{120};

  ~Handles();  // disconnects, which closes the TCP connection
  ClientError timed_out_error() const;
};

}  // namespace ve::db::sql_server
