// restart_worker and restart_watcher as the page calls them, over the real
// settings readers and a settings file in a temporary data folder.
#include "src/lib/background_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/app_config.hpp"
#include "src/lib/page_calls.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/watcher/watcher_state.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a temporary data folder of its own, and XDG_DATA_HOME points there while the test
// runs, so the real settings readers find only what the test wrote.
class BackgroundCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. An empty optional
    // means the variable was unset, so TearDown can tell that from a variable set to an empty
    // string.
    saved_ = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    // Creates the application's folder but no settings.json in it: a test that never calls
    // write_settings runs against a missing file.
    std::filesystem::create_directories(data_.path() / config::identifier);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  void write_settings(const std::string& text) {
    testing::write_text(data_.path() / config::identifier / "settings.json", text);
  }

  // Both commands through the call router; `until` is the last line their tasks write.
  std::vector<std::string> call_both(testing::LogCapture& log, std::string_view until) {
    // Declared before the app, so it is destroyed after it and outlives the replies handed to the
    // two calls.
    testing::ReplyLog replies;
    testing::FakeApp f({testing::FakeApp::managed(std::make_shared<poller::PollerState>()),
                        testing::FakeApp::managed(std::make_shared<watcher::WatcherState>())},
                       2);
    lib::route_page_call(*f.app, "restart_worker", "{}", replies.reply("worker"));
    lib::route_page_call(*f.app, "restart_watcher", "{}", replies.reply("watcher"));
    // The commands' tasks log from other threads, so the log is complete enough to check only once
    // this line appears. A timeout fails the test but still returns the answers collected.
    EXPECT_TRUE(log.wait_for(until));
    std::vector<std::string> out;
    // An answer becomes its tag, its outcome and its JSON, for example "worker resolve null".
    for (const auto& a : replies.answers())
      out.push_back(a.tag + (a.kind == testing::CallAnswer::Kind::Resolved ? " resolve " : " reject ") + a.json);
    return out;
  }

  testing::TempFolder data_;
  std::optional<std::string> saved_;
};

TEST_F(BackgroundCommands, BothResolveNullAndLogWhenVerbose) {
  // Verbose, but without the sections the pharmacy type is read through.
  write_settings(R"({"settings":{"pharmacy":{"settings":{"verboseLogging":true}}}})");
  testing::LogCapture log;
  EXPECT_EQ(call_both(log, "Watcher dispatcher: unable to read pharmacy type"),
            (std::vector<std::string>{"worker resolve null", "watcher resolve null"}));
  const std::string text = log.text();
  EXPECT_THAT(
      text,
      HasSubstr(
          "[vazazovid_urirudav_uri::poller::worker][INFO] restart_worker called — restarting background poller\n"));
  EXPECT_THAT(
      text,
      HasSubstr("[vazazovid_urirudav_uri::watcher::watcher][INFO] restart_watcher called — restarting file watcher\n"));
  // The same missing field is worded differently by the two tasks: Parsing("...") from the worker,
  // "Parsing error: ..." from the dispatcher. Both expected texts stop at the backtick, leaving
  // the field's name open.
  EXPECT_THAT(text, HasSubstr("[vazazovid_urirudav_uri::poller::worker][WARN] start_worker: unable to read pharmacy "
                              "type: Parsing(\"missing field `"));
  EXPECT_THAT(text, HasSubstr("[vazazovid_urirudav_uri::watcher::watcher][WARN] Watcher dispatcher: unable to read "
                              "pharmacy type: Parsing error: missing field `"));
}

// With no file the verbose flag can't be read and counts as off, which silences the restart lines
// and the dispatcher. The failed read itself is still reported by the worker start, though both
// calls resolve.
TEST_F(BackgroundCommands, WithoutASettingsFileOnlyTheWorkerStartWarns) {
  testing::LogCapture log;
  EXPECT_EQ(call_both(log, "start_worker: could not read verbose_logging setting"),
            (std::vector<std::string>{"worker resolve null", "watcher resolve null"}));
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("[vazazovid_urirudav_uri::poller::worker][WARN] start_worker: could not read "
                              "verbose_logging setting: FileSystem(\""));
  EXPECT_THAT(text, Not(HasSubstr("restart_")));
  EXPECT_THAT(text, Not(HasSubstr("Watcher dispatcher")));
  // One newline means one log line in all, which also catches lines the two checks above don't
  // name.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
}  // namespace ve
