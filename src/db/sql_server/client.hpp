// The SQL Server client: one logged-in connection over TLS that runs plain batches and
// sp_executesql requests. FreeTDS's ODBC driver stands behind it (odbc_*.cpp); nothing
// else of the program sees ODBC.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/db/sql_server/statement.hpp"
#include "src/db/sql_server/values.hpp"

namespace ve::db::sql_server {

struct ClientSettings {
  std::string address;  // a numeric address: the host is resolved before the client runs
  std::uint16_t port = 0;
  std::string database;
  std::string username;
  std::string password;
  std::chrono::seconds login_timeout{15};
  std::chrono::seconds query_timeout{120};
};

struct ClientError {
  // Unreachable: no TCP connection could be made. TimedOut: a time limit ran out.
  // Failed: anything else; the text tells what, e.g. "Token error: '…' on server …".
  enum class Kind { Unreachable, TimedOut, Failed };
  Kind kind = Kind::Failed;
  std::string text;
};

// What came back for one request, read to its end unless the transport failed.
struct Reply {
  std::vector<Row> rows;              // of the result sets kept, in the order they came
  std::vector<std::uint64_t> counts;  // the row counts the server reported
  std::optional<ClientError> error;   // the first error, which fails the request
  bool error_after_columns = false;   // whether a column description came before it
};

class Connection {
 public:
  // The pre-login exchange with encryption required, TLS with the server's
  // certificate accepted as presented, then SQL Server authentication.
  static std::expected<std::unique_ptr<Connection>, ClientError> open(const ClientSettings& settings);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A plain batch; keeps the rows of the first result set only.
  Reply batch(std::string_view sql);

  enum class Keep { Rows, Counts };
  // sp_executesql with the statement, its declaration list and its values by position.
  Reply execute(const Statement& statement, Keep keep);

  struct Handles;  // the driver's side, known to the ODBC sources only

 private:
  explicit Connection(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

}  // namespace ve::db::sql_server
