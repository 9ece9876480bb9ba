// The TDS test server against python3-tds, a client that shares no code or reading of
// MS-TDS with ours: what pytds decodes from the server's replies, and what the server
// decodes from pytds's requests, must both hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/files.hpp"
#include "tests/support/tds_peer.hpp"

namespace ve::testing {
namespace {

// Builds the script both sides are checked against: one result set with a full row and a null row,
// a statement with parameters, and an error with every field set. The values are also what the
// Python client is expected to find, so a change here has to be matched there.
nlohmann::json check_script() {
  using nlohmann::json;
  json columns = json::array();
  // Only the first entry is spelled as std::pair; it fixes the element type that the other braces
  // convert to.
  for (auto [name, type] : {std::pair{"i", "int"},
                            {"t", "nvarchar(20)"},
                            {"d", "decimal(5,2)"},
                            {"m", "money"},
                            {"g", "uniqueidentifier"},
                            {"b", "varbinary(10)"},
                            {"dt2", "datetime2(7)"},
                            {"dto", "datetimeoffset(7)"},
                            {"f", "float"}})
    columns.push_back({{"name", name}, {"type", type}});
  // The values stand in the order of the columns above, one for each.
  json row = {-7,
              "Zoë 漢字",
              "-12.50",
              "12.3400",
              "6F9619FF-8B86-D011-B42D-00C04FC964FF",
              "0102ff",
              "2024-01-15 10:30:00.1234560",
              "2024-01-15 10:30:00 -05:00",
              0.1};
  json nulls = json::array();
  for (std::size_t i = 0; i < row.size(); ++i) nulls.push_back(nullptr);
  json error = {{"number", 208}, {"state", 1},
                {"class", 16},   {"message", "Invalid object name 'nowhere'."},
                {"line", 7},     {"procedure", "usp_probe"}};
  // "^check params" has no closing anchor, unlike its neighbours, so the statement may go on after
  // these words.
  return {{"server_name", "TESTSRV"},
          {"version", "Test SQL Server 15.0\n\ton Linux"},
          {"logins", {{"courier", "secret"}}},
          {"databases", {"pharmacy"}},
          {"rules",
           {{{"match", "^check results$"}, {"reply", {{{"result", {{"columns", columns}, {"rows", {row, nulls}}}}}}}},
            {{"match", "^check params"}, {"reply", {{{"count", 3}}}}},
            {{"match", "^check error$"}, {"reply", {{{"error", error}}}}}}}};
}

TEST(TdsPeerCheck, AnIndependentClientReadsAndIsReadAsMeant) {
  TempFolder folder;
  SelfSignedCertificate certificate(folder.path(), "localhost");  // pytds checks the host name
  TdsPeer peer(folder.path(), certificate, check_script());
  // Goes from this source file up to the tests folder, so the source tree must still be at the
  // path it was compiled from.
  auto check = std::filesystem::path(__FILE__).parent_path().parent_path() / "peers" / "pytds_check.py";
  // Standard error is joined to the output, so a Python traceback appears in the failure message.
  std::string command = "/usr/bin/python3 '" + check.string() + "' " + std::to_string(peer.port()) + " '" +
                        certificate.cert.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // The pipe has been read to its end by now, so the child can't be stuck writing. A status of 0
  // means that its own checks passed.
  EXPECT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, "");

  auto tls = peer.events("tls");
  ASSERT_FALSE(tls.empty());
  EXPECT_EQ(tls.front()["sni"], "localhost");  // the server does see a name when a client sends one
  EXPECT_EQ(peer.events("login").front()["password"], "secret");
  // Stays null unless a matching request was recorded, which the assertion after the loop catches.
  nlohmann::json params;
  for (const auto& rpc : peer.events("rpc"))
    if (rpc["statement"].get<std::string>().starts_with("check params")) params = rpc;
  ASSERT_FALSE(params.is_null());
  EXPECT_EQ(params["procedure"], "sp_executesql");
  std::vector<std::pair<std::string, nlohmann::json>> values;
  for (const auto& v : params["values"]) values.emplace_back(v["wire"], v["value"]);
  // Each pair is the wire type and the decoded value. The bigint is 2^53 + 1, which would change
  // if either side passed it through a double.
  EXPECT_EQ(values, (std::vector<std::pair<std::string, nlohmann::json>>{
                        {"nvarchar(max)", "Zoë 漢字"}, {"bigint", 9007199254740993LL}, {"bit", true}, {"float", 0.5}}));
}

}  // namespace
}  // namespace ve::testing
