/*
 * Sends the SQL Server commands through the command dispatcher and compares the complete reply
 * with the expected text. The database end is a scripted peer that answers statements by pattern.
 * `db_connect` puts checked settings into a shared map under a new id, and `db_select` and
 * `db_execute` find their settings there by that id, so tests either connect first or fill the map
 * themselves. Failures at the database still resolve, with an error envelope; arguments of the
 * wrong shape reject.
 */
#include "src/db/sql_server/commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "src/lib/commands/dispatcher.hpp"
#include "src/platform/page_services/page_call.hpp"
#include "tests/db/sql_server_peer.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::db {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::result;
using testing::rule;
using testing::SqlServerPeer;

// `instances` is shared with the app, so a test can fill or inspect the very map the commands use.
// It must be declared before `app`, whose initialiser hands it over.
struct Shell {
  std::shared_ptr<DbInstances> instances = std::make_shared<DbInstances>();
  testing::FakeApp app{{testing::FakeApp::managed(instances)}, 4};

  // Dispatches the call; its answer lands in `log` under `tag`.
  void call(testing::ReplyLog& log, const std::string& command, json args, const std::string& tag = "call") {
    ASSERT_TRUE(
        lib::commands::dispatch_command(lib::commands::CommandCall{command, std::move(args), log.reply(tag), app.app}));
  }

  // The call's one answer, "resolve …" or "reject …".
  std::string answer(const std::string& command, json args) {
    // A new log for each call keeps replies to other calls out of the result.
    testing::ReplyLog log;
    call(log, command, std::move(args));
    // A timeout gives a text that begins with neither "resolve" nor "reject", so it cannot match
    // an expected outcome.
    if (!log.wait_for(1)) return "no answer";
    return log.outcome();
  }
};

// Replies are compared as text, so key order counts: the ordered JSON keeps `status` ahead of
// `data`.
std::string success(const ordered_json& data) {
  return "resolve " + platform::json_text(ordered_json{{"status", "success"}, {"data", data}});
}

// Begins with "resolve" as well: the page learns of a database failure from the envelope's
// `status`, not from a rejected call.
std::string error(const std::string& type, const std::string& message) {
  return "resolve " +
         platform::json_text(ordered_json{{"status", "error"}, {"error", {{"type", type}, {"message", message}}}});
}

// The double spaces are part of the message, left by fields that are empty in this report. The
// syntax error further down has a server name, TESTSRV, in the first gap.
const std::string kLoginFailed =
    "Auth failed: Token error: 'Login failed for user 'courier'.' on server  executing  on line 1 (code: 18456, "
    "state: , class: 14)";

TEST(SqlServerCommands, TestDbConnectionAnswersWithTheBannerOrTheFailure) {
  SqlServerPeer server;
  Shell shell;
  auto wrong = server.config_json();
  wrong["password"] = "wrong";
  // Leaves `config` present but incomplete, which gives a different rejection from leaving out
  // `config` itself.
  auto without_instance = server.config_json();
  without_instance.erase("instance");
  struct Case {
    std::string name;
    json args;
    std::string outcome;
  };
  for (
      const auto& c : std::vector<Case>{
          {"working settings",
           {{"config", server.config_json()}},
           success(std::string("Connection successful! Server: ") + testing::kBanner)},
          {"wrong password", {{"config", wrong}}, error("authentication", kLoginFailed)},
          {"no instance",
           {{"config", without_instance}},
           R"(reject "invalid args `config` for command `test_db_connection`: missing field `instance`")"},
          {"no config", json::object(),
           R"(reject "invalid args `config` for command `test_db_connection`: command test_db_connection missing required key config")"},
      }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shell.answer("test_db_connection", c.args), c.outcome);
  }
  // Testing a connection stores nothing, not even when it succeeds.
  EXPECT_TRUE(shell.instances->connections.empty());
}

TEST(SqlServerCommands, DbConnectStoresTheCheckedSettingsUnderFreshIds) {
  SqlServerPeer server({rule("^select 1$", {result({{{"name", "one"}, {"type", "int"}}}, {{1}})})});
  Shell shell;
  std::vector<std::string> ids;
  for (int i = 0; i < 2; ++i) {
    // The surplus `dbInstances` argument must not disturb the call.
    auto answer = shell.answer("db_connect", {{"config", server.config_json()}, {"dbInstances", "ignored"}});
    // The reply is "resolve", a space and the envelope, so the JSON starts right after the first
    // space.
    auto envelope = json::parse(answer.substr(answer.find(' ') + 1));
    ASSERT_EQ(envelope["status"], "success") << answer;
    ids.push_back(envelope["data"]);
  }
  // A version 4 UUID has a 4 at the start of its third group and 8, 9, a or b at the start of its
  // fourth.
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const auto& id : ids) EXPECT_TRUE(std::regex_match(id, v4)) << id;
  // Identical settings are not merged: each connect gets an id and an entry of its own.
  EXPECT_NE(ids[0], ids[1]);
  ASSERT_EQ(shell.instances->connections.size(), 2u);
  EXPECT_EQ(shell.instances->connections.at(ids[0]), server.config());  // password and instance included

  // Selecting through both ids shows that the stored settings are enough to reach the server
  // again.
  for (const auto& id : ids)
    EXPECT_EQ(shell.answer("db_select", {{"id", id}, {"query", "select 1"}, {"values", json::array()}}),
              success(ordered_json::array({{{"one", 1}}})));

  auto wrong = server.config_json();
  wrong["password"] = "wrong";
  EXPECT_EQ(shell.answer("db_connect", {{"config", wrong}}), error("authentication", kLoginFailed));
  // The refused login added no entry, so the count is still two.
  EXPECT_EQ(shell.instances->connections.size(), 2u);
}

TEST(SqlServerCommands, DbSelectAndDbExecuteAnswerWithEnvelopes) {
  // The queries below are just the words these patterns match: `select` yields one row with a text
  // and one with NULL, `update` a count of 2, and `broken` a server error.
  SqlServerPeer server({
      rule("^select$", {result({{{"name", "a"}, {"type", "nvarchar(5)"}}}, {{"x"}, {nullptr}})}),
      rule("^update$", {{{"count", 2}}}),
      rule("^broken$", {testing::server_error(102, "Incorrect syntax near 'broken'.", 15)}),
  });
  Shell shell;
  const std::string id = "0b7e1c9a-5d2f-4c3e-9a41-2f6d8b0c7e15";
  // Placed in the map by hand, so the test does not depend on `db_connect`.
  shell.instances->connections[id] = server.config();
  auto args = [&](std::string query, json values = json::array()) {
    return json{{"id", id}, {"query", std::move(query)}, {"values", std::move(values)}};
  };
  const std::string syntax =
      "Token error: 'Incorrect syntax near 'broken'.' on server TESTSRV executing  on line 1 (code: 102, state: , "
      "class: 15)";
  struct Case {
    std::string command;
    json args;
    std::string outcome;
  };
  // The same server error reads "Query failed: " from `db_select` and "Execute failed: " from
  // `db_execute`. A NULL cell arrives as JSON null with its key kept, and an update answers with
  // its bare row count.
  for (
      const auto& c : std::vector<Case>{
          {"db_select", args("select"), success(ordered_json::array({{{"a", "x"}}, {{"a", nullptr}}}))},
          {"db_execute", args("update", {1, "two"}), success(2)},
          {"db_select", args("broken"), error("query", "Query failed: " + syntax)},
          {"db_execute", args("broken"), error("query", "Execute failed: " + syntax)},
          {"db_select",
           {{"id", id}, {"query", "select"}, {"values", "1"}},
           R"(reject "invalid args `values` for command `db_select`: invalid type: string \"1\", expected a sequence")"},
          {"db_execute",
           {{"id", id}, {"values", json::array()}},
           R"(reject "invalid args `query` for command `db_execute`: command db_execute missing required key query")"},
      }) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    EXPECT_EQ(shell.answer(c.command, c.args), c.outcome);
  }
}

TEST(SqlServerCommands, AnUnknownIdIsRefusedWithoutConnecting) {
  SqlServerPeer server;
  Shell shell;
  shell.instances->connections["known"] = server.config();
  // Counted beforehand, so that connections made while the peer was set up would not matter.
  const auto accepted = server.peer.events("accept").size();
  for (const std::string command : {"db_select", "db_execute"}) {
    SCOPED_TRACE(command);
    // Only "known" is stored; asking for "Known" shows that ids are compared by exact case.
    EXPECT_EQ(shell.answer(command, {{"id", "Known"}, {"query", "select 1"}, {"values", json::array()}}),
              error("authentication", "Database connection: 'Known'"));
  }
  EXPECT_EQ(server.peer.events("accept").size(), accepted);
  // The failed lookup must not leave an empty entry behind, as `operator[]` on a map would.
  EXPECT_EQ(shell.instances->connections.size(), 1u);
}

// Waits (bounded) until the server has received the request whose statement is `text`.
bool received(const SqlServerPeer& server, const std::string& text) {
  // 200 rounds of 25 ms give the request about five seconds to arrive.
  for (int i = 0; i < 200; ++i) {
    for (const auto& rpc : server.peer.events("rpc"))
      if (rpc["statement"] == text) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(SqlServerCommands, CallsRunSideBySideAndEachAnswersOnce) {
  json column = {{{"name", "n"}, {"type", "int"}}};
  // The last argument of each rule holds its answer back for one second.
  SqlServerPeer server(
      {rule("^slow one$", {result(column, {{1}})}, 1), rule("^slow two$", {result(column, {{2}})}, 1)});
  Shell shell;
  shell.instances->connections["id"] = server.config();
  testing::ReplyLog log;
  auto started = std::chrono::steady_clock::now();
  shell.call(log, "db_select", {{"id", "id"}, {"query", "slow one"}, {"values", json::array()}}, "one");
  shell.call(log, "db_select", {{"id", "id"}, {"query", "slow two"}, {"values", json::array()}}, "two");
  ASSERT_TRUE(log.wait_for(2));
  // One after the other, the two statements would need at least 2 s, so finishing within 1.9 s
  // shows that they overlapped.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a second answer would show by now
  auto answers = log.answers();
  ASSERT_EQ(answers.size(), 2u);
  // Either call may finish first, so the expected number is chosen by tag and not by position.
  for (const auto& a : answers) {
    SCOPED_TRACE(a.tag);
    EXPECT_EQ(a.kind, testing::CallAnswer::Kind::Resolved);
    // `a.json` has no "resolve " in front, so `substr(8)` cuts those eight characters from the
    // expected text.
    EXPECT_EQ(a.json, success(ordered_json::array({{{"n", a.tag == "one" ? 1 : 2}}})).substr(8));
  }
}

TEST(SqlServerCommands, ASlowStatementDoesNotHoldBackDbConnect) {
  SqlServerPeer server({rule("^slow$", {{{"count", 1}}}, 2)});
  Shell shell;
  shell.instances->connections["id"] = server.config();
  testing::ReplyLog log;
  shell.call(log, "db_execute", {{"id", "id"}, {"query", "slow"}, {"values", json::array()}}, "execute");
  // Without this wait `db_connect` could finish before the slow statement had even reached the
  // server, and the order checked below would prove nothing.
  ASSERT_TRUE(received(server, "slow"));
  shell.call(log, "db_connect", {{"config", server.config_json()}}, "connect");
  ASSERT_TRUE(log.wait_for(2));
  auto answers = log.answers();
  // Connect was sent second but answers first, while the statement is still being held back.
  EXPECT_EQ(answers[0].tag, "connect");
  EXPECT_EQ(answers[1].json, R"({"status":"success","data":1})");
}

}  // namespace
}  // namespace ve::db
