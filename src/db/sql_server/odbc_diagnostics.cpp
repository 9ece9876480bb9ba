/*
 * Collects the diagnostic records a driver call left on its handle and picks the one to report as
 * the client's error. diagnostics copies the records out, first_failure chooses among them, and
 * describe sorts the chosen one by SQLSTATE and native number into a kind, a text and whether the
 * connection is finished. The records must be collected before the next call on the same handle,
 * which discards them.
 */
#include "src/db/sql_server/odbc_diagnostics.hpp"

#include <odbcss.h>

#include <string_view>

namespace ve::db::sql_server {
namespace {

// FreeTDS's own messages (TDSE*): the 20000s, and its character-conversion messages.
bool from_client(const DiagRecord& r) {
  return (r.native >= 20000 && r.native < 21000) || (r.native >= 2400 && r.native <= 2405);
}

// Number 0 marks a record the driver wrote without any message number.
bool from_server(const DiagRecord& r) { return r.native != 0 && !from_client(r); }

// A class that was not reported, -1, does not count as information, so such a record can still be
// chosen as the failure.
bool server_info(const DiagRecord& r) { return from_server(r) && r.severity >= 0 && r.severity <= 10; }

std::string strip_prefix(std::string text) {
  constexpr std::string_view prefix = "[FreeTDS][SQL Server]";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

std::string token_error(const DiagRecord& r) {
  return "Token error: '" + r.message + "' on server " + r.server + " executing  on line " + std::to_string(r.line) +
         " (code: " + std::to_string(r.native) +
         ", state: , class: " + (r.severity >= 0 ? std::to_string(r.severity) : std::string()) + ")";
}

// The order of the tests matters: timeouts and specific numbers come before the general 08S01, and
// the conversion numbers before from_client, which covers them too and would report a broken
// connection.
Failure describe(const DiagRecord& r) {
  using Kind = ClientError::Kind;
  auto failed = [](std::string text, bool transport) { return Failure{{Kind::Failed, std::move(text)}, transport}; };
  if (r.sqlstate == "HYT00" || r.sqlstate == "HYT01" || r.native == 20003) return {{Kind::TimedOut, r.message}, true};
  switch (r.native) {
    case 20008:  // socket
    case 20009:  // connect
    case 20013:  // unknown host
      return {{Kind::Unreachable, r.message}, true};
    case 20004:  // read
    case 20006:  // write
    case 20017:  // end of stream
      return failed("An error occured during the attempt of performing I/O: " + r.message, true);
    case 20002:  // pre-login and TLS set-up
      return failed("Error forming TLS connection: " + r.message, true);
    default:
      break;
  }
  if (r.sqlstate == "08S01") return failed("An error occured during the attempt of performing I/O: " + r.message, true);
  if (r.native >= 2400 && r.native <= 2405) return failed("Encoding error: " + r.message, false);
  if (from_client(r)) return failed("Protocol error: " + r.message, true);
  // HY000 is the driver's catch-all for a stream it can no longer read; every further
  // call on the statement would answer the same.
  if (r.native == 0) return failed("Protocol error: " + r.message, r.sqlstate == "HY000");
  return failed(token_error(r), false);
}

}  // namespace

std::vector<DiagRecord> diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle) {
  std::vector<DiagRecord> records;
  // Records are numbered from 1, and the first number the driver does not answer ends the list.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[8192];  // a server message holds at most 2047 characters
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(odbc().SQLGetDiagRec(handle_type, handle, i, state, &native, text, sizeof text, &length))) break;
    DiagRecord r;
    r.sqlstate = reinterpret_cast<const char*>(state);
    r.native = native;
    r.message = strip_prefix(reinterpret_cast<const char*>(text));
    SQLCHAR server[256] = {};
    SQLSMALLINT server_length = 0;
    if (SQL_SUCCEEDED(odbc().SQLGetDiagField(handle_type, handle, i, SQL_DIAG_SERVER_NAME, server, sizeof server,
                                             &server_length)))
      r.server = reinterpret_cast<const char*>(server);
    SQLUSMALLINT line = 0;
    if (SQL_SUCCEEDED(odbc().SQLGetDiagField(handle_type, handle, i, SQL_DIAG_SS_LINE, &line, 0, nullptr)))
      r.line = line;
    // Starts at -1 because 0 is a real class, so a failed query must not look like one.
    SQLINTEGER severity = -1;
    if (SQL_SUCCEEDED(odbc().SQLGetDiagField(handle_type, handle, i, SQL_DIAG_SS_MSGSTATE, &severity, 0, nullptr)))
      r.severity = severity;
    records.push_back(std::move(r));
  }
  return records;
}

// When call_failed is true the result is never empty, and Connection::open relies on that by
// dereferencing it unchecked.
std::optional<Failure> first_failure(const std::vector<DiagRecord>& records, bool call_failed) {
  if (!call_failed) {
    for (const auto& r : records)
      if (from_server(r) && r.severity > 10) return describe(r);
    return std::nullopt;
  }
  // The driver's own summary records ("Unable to connect to data source") say less than
  // the message they follow.
  const DiagRecord* fallback = nullptr;
  for (const auto& r : records) {
    if (server_info(r)) continue;
    // Timeouts may come without a native number, so their SQLSTATE counts as well. Given an
    // information message, a summary with number 0 and message 18456 of class 14, the first is
    // skipped, the second kept as fallback and the third returned.
    if (r.native != 0 || r.sqlstate.starts_with("HYT")) return describe(r);
    if (!fallback) fallback = &r;
  }
  if (fallback) return describe(*fallback);
  // Reached when there are no records, or only informational ones.
  return Failure{{ClientError::Kind::Failed, "Protocol error: the request failed without a message"}, false};
}

}  // namespace ve::db::sql_server
