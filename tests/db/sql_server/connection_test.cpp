/*
 * Connects to scripted TDS peers on loopback and checks both ends: what the server saw of the
 * handshake and login, and which error the caller gets. Errors are sorted by how far the attempt
 * came. Not reaching the server or getting no answer is a connection failure; trouble with TLS,
 * the login or the database name is an authentication failure. Peers in other modes stand in for a
 * server without TLS and one that stays silent.
 */
#include "src/db/sql_server/connection.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include "tests/db/sql_server_peer.hpp"

namespace ve::db {
namespace {

using testing::SqlServerPeer;
using testing::TdsPeer;

// The kind's numeric value picks the word, so this list has to keep the order in which
// `DbError::Kind` declares its values.
std::string shown(const DbError& e) {
  constexpr const char* kinds[] = {"connection", "authentication", "query"};
  return std::string(kinds[static_cast<int>(e.kind)]) + ": " + e.message;
}

// A loopback port that nothing listens on: bound once to find it free, then let go.
std::uint16_t refusing_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0, which asks the system to pick a free one; `getsockname` then reads
  // back which it chose.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  // The address holds the port in network byte order.
  return ntohs(addr.sin_port);
}

// Any success becomes "ok" whatever its type, so the same check serves a version text and an open
// connection.
template <class T>
std::string outcome(const std::expected<T, DbError>& result) {
  return result ? std::string("ok") : shown(result.error());
}

TEST(SqlServerConnection, AsksTheVersionOverTlsWithTheSettingsAsGiven) {
  SqlServerPeer server;
  auto config = server.config();
  config.host = ".";  // stands for localhost
  auto version = fetch_server_version(config);
  ASSERT_TRUE(version) << shown(version.error());
  EXPECT_EQ(*version, testing::kBanner);  // line breaks and all

  const auto& log = server.peer;
  // FreeTDS's "require" asks with ENCRYPT_ON and refuses a server that will not encrypt.
  EXPECT_EQ(log.last("prelogin")["encryption"], 1);
  auto tls = log.last("tls");
  EXPECT_EQ(tls["version"], "TLSv1.2");
  EXPECT_TRUE(tls["sni"].is_null());  // the certificate is for elsewhere.example and was accepted
  auto login = log.last("login");
  EXPECT_EQ(login["user"], "courier");
  EXPECT_EQ(login["password"], testing::kPassword);
  EXPECT_EQ(login["database"], "pharmacy");
  EXPECT_EQ(login["tds_version"], 0x74000004);
  EXPECT_EQ(login["read_only_intent"], false);
  // Besides the login, the one request and nothing else.
  std::vector<std::string> requests;
  // A batch is listed by its text and an rpc by the word "rpc" if it has none, so an extra request
  // of either sort would spoil the comparison below.
  for (const auto& e : log.events())
    if (e["event"] == "batch" || e["event"] == "rpc") requests.push_back(e.value("text", "rpc"));
  EXPECT_EQ(requests, std::vector<std::string>{"SELECT @@VERSION"});
}

TEST(SqlServerConnection, FailuresSayWhereTheyHappened) {
  SqlServerPeer server;
  SqlServerPeer without_tls({}, TdsPeer::Mode::NoTls);

  struct Case {
    std::string name;
    DbConfig config;
    std::string outcome;
  };
  // Each case starts from a copy of the working settings and changes one thing, so the failure can
  // have no other cause.
  auto with = [&](auto change) {
    DbConfig c = server.config();
    change(c);
    return c;
  };
  const std::string login_failed =
      "authentication: Auth failed: Token error: 'Login failed for user 'courier'.' on server  executing  on line 1 "
      "(code: 18456, state: , class: 14)";
  // In an ODBC connection string a lone "}" ends a braced value, and what follows would be read as
  // further settings, here a `Driver`. Such a password is therefore refused with an encoding error
  // and not passed on. The empty outcomes at the end mark cases whose full message is not fixed.
  std::vector<Case> cases = {
      {"wrong password", with([](DbConfig& c) { c.password = "wrong"; }), login_failed},
      {"unknown login", with([](DbConfig& c) { c.username = "nobody"; }),
       "authentication: Auth failed: Token error: 'Login failed for user 'nobody'.' on server  executing  on line 1 "
       "(code: 18456, state: , class: 14)"},
      {"server without TLS", without_tls.config(),
       "authentication: Auth failed: Error forming TLS connection: Adaptive Server connection failed"},
      {"password the connection string cannot carry", with([](DbConfig& c) { c.password = "a}Driver=/tmp/x.so;b"; }),
       "authentication: Auth failed: Encoding error: the password holds a \"}\" or NUL character, which the ODBC "
       "connection string cannot carry"},
      {"nothing listening", with([](DbConfig& c) { c.port = refusing_port(); }),
       "connection: Failed to connect: Connection refused (os error 111)"},
      // Resolver texts differ between systems: only where the failure happened is fixed.
      {"host with an instance name", with([](DbConfig& c) { c.host = "127.0.0.1\\SQLEXPRESS"; }), ""},
      {"host that does not resolve", with([](DbConfig& c) { c.host = "no-such-host.invalid"; }), ""},
      {"port 0", with([](DbConfig& c) { c.port = 0; }), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto version = fetch_server_version(c.config);
    // Here only the kind and the start of the message are checked.
    if (c.outcome.empty()) {
      ASSERT_FALSE(version);
      EXPECT_TRUE(shown(version.error()).starts_with("connection: Failed to connect: ")) << shown(version.error());
    } else {
      EXPECT_EQ(outcome(version), c.outcome);
    }
  }
  // The refused settings never reached the server.
  for (const auto& login : server.peer.events("login")) EXPECT_NE(login["password"], "a}Driver=/tmp/x.so;b");
  // The peer without TLS saw no login at all, so the user name and password were not sent
  // unencrypted.
  EXPECT_TRUE(without_tls.peer.events("login").empty());
}

TEST(SqlServerConnection, AnUnknownDatabaseIsAnAuthenticationFailure) {
  SqlServerPeer server;
  auto config = server.config();
  config.database = "elsewhere";
  auto version = fetch_server_version(config);
  ASSERT_FALSE(version);
  // Name and password are right here, yet a database the server refuses counts as part of logging
  // in.
  EXPECT_EQ(version.error().kind, DbError::Kind::Authentication);
  // FreeTDS ranks the server's two refusals itself; either carries the server's report.
  EXPECT_TRUE(version.error().message.starts_with("Auth failed: Token error: '")) << version.error().message;
  // Shows that the name travelled to the server in the login, so the refusal is the server's own.
  EXPECT_EQ(server.peer.last("login")["database"], "elsewhere");
}

TEST(SqlServerConnection, AServerThatNeverAnswersTimesOutAsAConnectionFailure) {
  SqlServerPeer silent({}, TdsPeer::Mode::Silent);
  // Short limits keep the test quick, and the one-second limit reappears in the message as "within
  // 1 s".
  SqlServerLimits limits{std::chrono::seconds(1), std::chrono::seconds(1)};
  auto started = std::chrono::steady_clock::now();
  auto connection = open_sql_server_connection(silent.config(), limits);
  EXPECT_EQ(outcome(connection), "connection: Failed to connect: no answer from the server within 1 s");
  // Five seconds leaves room for a slow machine but still catches a wait that ignores the limits.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace ve::db
