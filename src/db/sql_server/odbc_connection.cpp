// Connection::open through FreeTDS's ODBC driver, without DSN or ini files.
#include <string_view>

#include "src/db/sql_server/client.hpp"
#include "src/db/sql_server/odbc_connection.hpp"
#include "src/db/sql_server/odbc_diagnostics.hpp"

namespace ve::db::sql_server {
namespace {

// FreeTDS ends a braced value at "};" and has no escape for it: a "}" in a value could
// end it early and let the rest add keys (another server, a DSN, a configuration file).
std::optional<std::string> unsafe_field(const ClientSettings& s) {
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"database", &s.database}, {"user name", &s.username}, {"password", &s.password}};
  for (const auto& [name, value] : fields)
    if (value->find('}') != std::string::npos || value->find('\0') != std::string::npos)
      return "Encoding error: the " + std::string(name) +
             " holds a \"}\" or NUL character, which the ODBC connection string cannot carry";
  return std::nullopt;
}

std::string connection_string(const ClientSettings& s) {
  // Encryption=require: the pre-login asks for TLS and the driver refuses a server that
  // will not; without a CA file FreeTDS checks nothing of the server's certificate and
  // sends no server name. ClientCharset=UTF-8: text crosses the API as UTF-8.
  return "Server={" + s.address + "};Port=" + std::to_string(s.port) + ";Database={" + s.database + "};UID={" +
         s.username + "};PWD={" + s.password + "};TDS_Version=7.4;Encryption=require;ClientCharset=UTF-8;";
}

ClientError timed_out(std::chrono::seconds limit) {
  return {ClientError::Kind::TimedOut, "no answer from the server within " + std::to_string(limit.count()) + " s"};
}

}  // namespace

Connection::Handles::~Handles() {
  if (connected) odbc().SQLDisconnect(dbc.get());
}

Connection::Connection(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
Connection::~Connection() = default;

std::expected<std::unique_ptr<Connection>, ClientError> Connection::open(const ClientSettings& settings) {
  if (auto problem = unsafe_field(settings)) return std::unexpected(ClientError{ClientError::Kind::Failed, *problem});
  SQLHENV env = odbc_environment();
  auto handles = std::make_unique<Handles>();
  if (env) handles->dbc = allocate<SQL_HANDLE_DBC>(env);
  if (!handles->dbc)
    return std::unexpected(ClientError{
        ClientError::Kind::Failed, "Protocol error: FreeTDS's ODBC driver (" VE_TDSODBC_PATH ") could not be loaded"});
  handles->query_timeout = settings.query_timeout;
  odbc().SQLSetConnectAttr(handles->dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(settings.login_timeout.count())), 0);

  std::string text = connection_string(settings);
  SQLRETURN rc =
      odbc().SQLDriverConnect(handles->dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                              static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    auto failure = first_failure(diagnostics(SQL_HANDLE_DBC, handles->dbc.get()), true);
    if (failure->error.kind == ClientError::Kind::TimedOut) return std::unexpected(timed_out(settings.login_timeout));
    return std::unexpected(failure->error);
  }
  handles->connected = true;
  return std::unique_ptr<Connection>(new Connection(std::move(handles)));
}

ClientError Connection::Handles::timed_out_error() const { return timed_out(query_timeout); }

}  // namespace ve::db::sql_server
