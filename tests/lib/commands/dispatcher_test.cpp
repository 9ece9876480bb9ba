#include "src/lib/commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "src/commands/command_response.hpp"
#include "src/db/sql_server/db_error.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::commands {
namespace {

using lib::commands::CommandCall;
using lib::commands::dispatch_command;

using testing::FakeApp;
using testing::ReplyLog;

CommandCall call(FakeApp& f, ReplyLog& log, std::string name, nlohmann::json args = nlohmann::json::object(),
                 std::string tag = "call") {
  return CommandCall{std::move(name), std::move(args), log.reply(std::move(tag)), f.app};
}

// A gate a command body waits at until the test opens it.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

TEST(Dispatcher, NamesMatchExactlyAndUnknownCallsStayWithTheCaller) {
  FakeApp f;
  std::atomic<int> runs = 0;
  CommandTable table{{"probe", RunsOn::UiThread, [&](const ArgReader&) -> CommandResult {
                        ++runs;
                        return nullptr;
                      }}};
  for (std::string name : {"Probe", "PROBE", "probe ", " probe", "prob", "probe\n", ""}) {
    SCOPED_TRACE("[" + name + "]");
    ReplyLog log;
    auto c = call(f, log, name);
    EXPECT_FALSE(dispatch_command(table, std::move(c)));
    ASSERT_NE(c.reply, nullptr);  // the caller still holds the reply to refuse the call with
    EXPECT_EQ(log.outcome(), "");
  }
  EXPECT_EQ(runs, 0);
}

TEST(Dispatcher, AnswersWithWhatTheBodyHandsBack) {
  FakeApp f;
  CommandTable table{
      {"plain", RunsOn::UiThread, [](const ArgReader&) -> CommandResult { return std::string("v"); }},
      {"nothing", RunsOn::UiThread, [](const ArgReader&) -> CommandResult { return nullptr; }},
      {"text_failure", RunsOn::UiThread, [](const ArgReader&) -> CommandResult { return std::unexpected("it broke"); }},
      {"value_failure", RunsOn::UiThread,
       [](const ArgReader&) -> CommandResult {
         return std::unexpected(db::DbError{db::DbError::Kind::Query, "q"});
       }},
      {"envelope_error", RunsOn::UiThread,
       [](const ArgReader&) -> CommandResult {
         return CommandResponse<std::uint64_t, db::DbError>::error({db::DbError::Kind::Query, "q"});
       }},
      {"needs_target", RunsOn::UiThread,
       [](const ArgReader& args) -> CommandResult {
         auto target = args.text("target");
         if (!target) return std::unexpected(target.error());
         return CommandResponse<std::string, db::DbError>::success(*target);
       }},
      {"throws", RunsOn::UiThread, [](const ArgReader&) -> CommandResult { throw std::runtime_error("boom"); }},
  };
  struct Case {
    std::string name;
    std::string args;
    std::string outcome;
  };
  for (
      const auto& c : std::vector<Case>{
          {"plain", "{}", R"(resolve "v")"},
          {"nothing", "{}", "resolve null"},
          {"text_failure", "{}", R"(reject "it broke")"},
          {"value_failure", "{}", R"(reject {"type":"query","message":"q"})"},
          // An envelope resolves the call even when it carries an error.
          {"envelope_error", "{}", R"(resolve {"status":"error","error":{"type":"query","message":"q"}})"},
          {"needs_target", R"({"target":"t"})", R"(resolve {"status":"success","data":"t"})"},
          // Argument failures are never envelopes.
          {"needs_target", "{}",
           R"(reject "invalid args `target` for command `needs_target`: command needs_target missing required key target")"},
          {"throws", "{}", R"(reject "command throws failed: boom")"},
      }) {
    SCOPED_TRACE(c.name + " " + c.args);
    ReplyLog log;
    EXPECT_TRUE(dispatch_command(table, call(f, log, c.name, nlohmann::json::parse(c.args))));
    EXPECT_EQ(log.outcome(), c.outcome);
  }
}

TEST(Dispatcher, UiThreadCommandAnswersOnTheCallingThreadBeforeReturning) {
  FakeApp f;
  CommandTable table{{"sync", RunsOn::UiThread, [](const ArgReader&) -> CommandResult { return true; }}};
  ReplyLog log;
  ASSERT_TRUE(dispatch_command(table, call(f, log, "sync")));
  auto answers = log.answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
  EXPECT_EQ(log.outcome(), "resolve true");
}

TEST(Dispatcher, TaskCommandReadsItsArgumentsAndAnswersInItsTask) {
  FakeApp f;
  Gate gate;
  std::promise<std::thread::id> reader_thread;
  CommandTable table{{"async", RunsOn::Task, [&](const ArgReader& args) -> CommandResult {
                        gate.opened.wait_for(std::chrono::seconds(10));
                        reader_thread.set_value(std::this_thread::get_id());
                        auto copies = args.optional_u32("copies");
                        if (!copies) return std::unexpected(copies.error());
                        return static_cast<std::uint64_t>(copies->value_or(1));
                      }}};
  ReplyLog log;
  ASSERT_TRUE(dispatch_command(table, call(f, log, "async", {{"copies", 4}})));
  EXPECT_EQ(log.outcome(), "");  // dispatch did not wait for the command
  gate.open.set_value();
  ASSERT_TRUE(log.wait_for(1));
  EXPECT_EQ(log.outcome(), "resolve 4");
  auto task_thread = reader_thread.get_future().get();
  EXPECT_NE(task_thread, std::this_thread::get_id());
  EXPECT_EQ(log.answers()[0].thread, task_thread);
}

TEST(Dispatcher, TaskCommandsAnswerInTheOrderTheyFinish) {
  FakeApp f({}, 2);
  Gate first_gate, second_gate;
  auto waits_for = [](Gate& gate, std::string answer) {
    return [&gate, answer](const ArgReader&) -> CommandResult {
      gate.opened.wait_for(std::chrono::seconds(10));
      return answer;
    };
  };
  CommandTable table{{"first", RunsOn::Task, waits_for(first_gate, "first")},
                     {"second", RunsOn::Task, waits_for(second_gate, "second")}};
  ReplyLog log;
  ASSERT_TRUE(dispatch_command(table, call(f, log, "first", {}, "first")));
  ASSERT_TRUE(dispatch_command(table, call(f, log, "second", {}, "second")));
  second_gate.open.set_value();
  ASSERT_TRUE(log.wait_for(1));
  first_gate.open.set_value();
  ASSERT_TRUE(log.wait_for(2));
  auto answers = log.answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].tag, "second");
  EXPECT_EQ(answers[1].tag, "first");
  EXPECT_EQ(log.outcome(), R"(resolve "second" | resolve "first")");
}

TEST(Dispatcher, TaskCommandThatThrowsFailsOnlyItsOwnCall) {
  FakeApp f;
  CommandTable table{
      {"throws", RunsOn::Task, [](const ArgReader&) -> CommandResult { throw std::runtime_error("boom"); }},
      {"fine", RunsOn::Task, [](const ArgReader&) -> CommandResult { return 1; }}};
  ReplyLog log;
  ASSERT_TRUE(dispatch_command(table, call(f, log, "throws", {}, "throws")));
  ASSERT_TRUE(dispatch_command(table, call(f, log, "fine", {}, "fine")));
  ASSERT_TRUE(log.wait_for(2));
  EXPECT_EQ(log.outcome(), R"(reject "command throws failed: boom" | resolve 1)");
}

TEST(CommandTable, DeclaringANameTwiceIsRefused) {
  auto body = [](const ArgReader&) -> CommandResult { return nullptr; };
  EXPECT_THROW((CommandTable{{"twice", RunsOn::UiThread, body}, {"twice", RunsOn::Task, body}}), std::logic_error);
}

}  // namespace
}  // namespace ve::commands
