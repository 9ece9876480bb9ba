// A scripted SQL Server for the connector's tests: a TDS peer with a certificate made
// out to another name (the connector checks none), one login and one database.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/db/sql_server/db_instances.hpp"
#include "tests/support/files.hpp"
#include "tests/support/tds_peer.hpp"

namespace ve::testing {

inline constexpr const char* kBanner =
    "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep 24 2019 13:48:23 \n\tCopyright (C) 2019 "
    "Microsoft Corporation\n\tDeveloper Edition (64-bit) on Linux (Debian 12) <X64>";
// Braces, semicolons and equals signs must reach the server as they are.
inline constexpr const char* kPassword = "p;w{=d ";

// A script with the given rules (see tests/peers/tds_server.py).
inline nlohmann::json tds_script(std::vector<nlohmann::json> rules = {}) {
  return {{"server_name", "TESTSRV"},
          {"version", kBanner},
          {"logins", {{"courier", kPassword}}},
          {"databases", {"pharmacy"}},
          {"rules", std::move(rules)}};
}

// A rule answering statements that contain `match` with the reply items.
inline nlohmann::json rule(const std::string& match, std::vector<nlohmann::json> reply, double delay = 0) {
  return {{"match", match}, {"reply", std::move(reply)}, {"delay", delay}};
}

inline nlohmann::json result(nlohmann::json columns, std::vector<nlohmann::json> rows) {
  return {{"result", {{"columns", std::move(columns)}, {"rows", std::move(rows)}}}};
}

inline nlohmann::json server_error(int number, const std::string& message, int severity = 16) {
  return {{"error", {{"number", number}, {"state", 1}, {"class", severity}, {"message", message}, {"line", 1}}}};
}

struct SqlServerPeer {
  SqlServerPeer() : SqlServerPeer({}) {}
  explicit SqlServerPeer(std::initializer_list<nlohmann::json> rules, TdsPeer::Mode mode = TdsPeer::Mode::Normal)
      : peer(folder.path(), certificate, tds_script(rules), mode) {}

  db::DbConfig config() const { return {"127.0.0.1", peer.port(), "pharmacy", "courier", kPassword, "SQLEXPRESS"}; }

  nlohmann::json config_json() const {
    auto c = config();
    return {{"host", c.host},         {"port", c.port},         {"database", c.database},
            {"username", c.username}, {"password", c.password}, {"instance", c.instance}};
  }

  TempFolder folder;
  SelfSignedCertificate certificate{folder.path(), "elsewhere.example"};
  TdsPeer peer;
};

}  // namespace ve::testing
