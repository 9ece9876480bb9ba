// UI-thread commands take turns: a call that reaches the dispatcher while one of
// them runs (through its nested main loop) waits until that one has answered.
#include <gtest/gtest.h>

#include "src/lib/commands/dispatcher.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::commands {
namespace {

using lib::commands::CommandCall;
using lib::commands::dispatch_command;

TEST(UiThreadTurns, CallsArrivingWhileOneRunsWaitAndRunInOrder) {
  testing::FakeApp f;
  testing::ReplyLog log;
  std::vector<std::string> ran;
  const CommandTable* table = nullptr;
  int dialogs = 0;
  CommandTable commands{
      {"dialog", RunsOn::UiThread,
       [&](const ArgReader&) -> CommandResult {
         const std::string me = "dialog " + std::to_string(++dialogs);
         ran.push_back(me + " opens");
         if (dialogs == 1) {
           // What the page sends while the first dialog is open.
           for (auto [name, tag] : std::vector<std::pair<std::string, std::string>>{
                    {"quick", "quick 1"}, {"dialog", "dialog 2"}, {"quick", "quick 3"}, {"task", "task"}})
             EXPECT_TRUE(dispatch_command(*table, CommandCall{name, {}, log.reply(tag), f.app}));
           // A task is not held back: it answers while the dialog is still open.
           EXPECT_TRUE(log.wait_for(1));
           EXPECT_EQ(log.outcome(), R"(resolve "task")");
         }
         ran.push_back(me + " closes");
         return nullptr;
       }},
      {"quick", RunsOn::UiThread,
       [&](const ArgReader&) -> CommandResult {
         ran.push_back("quick");
         return false;
       }},
      {"task", RunsOn::Task, [](const ArgReader&) -> CommandResult { return std::string("task"); }},
  };
  table = &commands;

  ASSERT_TRUE(dispatch_command(commands, CommandCall{"dialog", {}, log.reply("dialog 1"), f.app}));
  EXPECT_EQ(ran, (std::vector<std::string>{"dialog 1 opens", "dialog 1 closes", "quick", "dialog 2 opens",
                                           "dialog 2 closes", "quick"}));
  std::vector<std::string> answered;
  for (const auto& answer : log.answers()) answered.push_back(answer.tag);
  EXPECT_EQ(answered, (std::vector<std::string>{"task", "dialog 1", "quick 1", "dialog 2", "quick 3"}));
  // All answered before the first dispatch returned, on this thread but the task's.
  for (const auto& answer : log.answers()) {
    if (answer.tag != "task") {
      EXPECT_EQ(answer.thread, std::this_thread::get_id());
    }
  }
}

}  // namespace
}  // namespace ve::commands
