// The driver's diagnostic records of one call, read as the client's errors.
//
// FreeTDS through ODBC reports a server message's number, text, line and class (the class
// under SQL_DIAG_SS_MSGSTATE), and its server name on a statement only; its driver keeps
// neither the state nor the procedure, which stay empty in the "Token error" text. It
// ranks one call's records by class, most severe first, so "first" means first in that
// order.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/db/sql_server/client.hpp"
#include "src/db/sql_server/odbc_handles.hpp"

namespace ve::db::sql_server {

struct DiagRecord {
  std::string sqlstate;
  SQLINTEGER native = 0;
  std::string message;  // without the driver's "[FreeTDS][SQL Server]" prefix
  std::string server;
  int line = 0;
  int severity = -1;  // -1: not reported
};

std::vector<DiagRecord> diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle);

struct Failure {
  ClientError error;
  bool transport = false;  // the connection cannot carry on: stop reading
};

// The error among the records. A call that failed always yields one; one that succeeded
// with information yields one only for a server error (class above 10).
std::optional<Failure> first_failure(const std::vector<DiagRecord>& records, bool call_failed);

}  // namespace ve::db::sql_server
