// The watcher dispatcher: the folder watcher of the configured system, one at a
// time, with recording watchers in place of the systems' watchers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/lib/background_support.hpp"
#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::string_view kTarget = "[vazazovid_urirudav_uri::watcher::watcher]";

std::string line(std::string_view level, const std::string& message) {
  return std::string(kTarget) + "[" + std::string(level) + "] " + message + "\n";
}

bool holds_sender(testing::BackgroundBench& bench) {
  auto& state = bench.app()->state<watcher::WatcherState>();
  std::lock_guard g(state.lock);
  return state.stop.has_value();
}

TEST(WatcherDispatch, FileSystemsGetTheirWatcher) {
  struct Case {
    std::string type;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"PrimeRX", {"start PrimeRX verbose"}},
      {"ComputerRX", {"prepare ComputerRX", "start ComputerRX verbose"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    testing::BackgroundBench bench;
    bench.settings.set_type(c.type);
    testing::LogCapture log;
    lib::dispatch_watcher(bench.app(), true, bench.background);
    ASSERT_TRUE(bench.journal.wait_for_count(c.events.back(), 1));
    EXPECT_EQ(bench.journal.events(), c.events);
    EXPECT_TRUE(holds_sender(bench));
    EXPECT_THAT(log.text(), HasSubstr(line("INFO", "Watcher dispatcher: starting watcher for " + c.type)));
  }
}

TEST(WatcherDispatch, OtherTypesNeedNoWatcher) {
  for (std::string type : {"primerx", "COMPUTERRX", "PioneerApi", "Pioneer", "Liberty", ""}) {
    SCOPED_TRACE("[" + type + "]");
    testing::BackgroundBench bench;
    bench.settings.set_type(type);
    testing::LogCapture log;
    lib::dispatch_watcher(bench.app(), true, bench.background);
    EXPECT_THAT(bench.journal.events(), IsEmpty());
    EXPECT_FALSE(holds_sender(bench));
    const std::string text = log.text();
    const auto starting = text.find(line("INFO", "Watcher dispatcher: starting watcher for " + type));
    const auto none = text.find(line("INFO", "Watcher dispatcher: no file watcher needed for " + type));
    ASSERT_NE(starting, std::string::npos) << text;
    ASSERT_NE(none, std::string::npos) << text;
    EXPECT_LT(starting, none);
  }
}

TEST(WatcherDispatch, AnUnreadableTypeIsLoggedAndChangesNothing) {
  testing::BackgroundBench bench;
  lib::dispatch_watcher(bench.app(), true, bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX verbose", 1));

  bench.settings.set_type(std::unexpected(testing::not_configured_parsing()));
  testing::LogCapture log;
  lib::dispatch_watcher(bench.app(), true, bench.background);
  lib::dispatch_watcher(bench.app(), false, bench.background);
  const std::string text = log.text();
  EXPECT_THAT(
      text, EndsWith(line("WARN",
                          "Watcher dispatcher: unable to read pharmacy type: Parsing error: Settings not configured")));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(bench.journal.running(), 1);
  EXPECT_TRUE(holds_sender(bench));
}

TEST(WatcherDispatch, QuietWhenNotVerbose) {
  testing::BackgroundBench bench;
  bench.settings.set_verbose(false);
  testing::LogCapture log;
  lib::dispatch_watcher(bench.app(), false, bench.background);
  // The watcher gets the flag as it reads at its start, not the dispatcher's.
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX", 1));
  bench.settings.set_type(std::string("Liberty"));
  lib::dispatch_watcher(bench.app(), false, bench.background);
  EXPECT_EQ(log.text(), "");
}

TEST(WatcherDispatch, RestartsLeaveExactlyOneWatcher) {
  testing::BackgroundBench bench;
  testing::LogCapture log;
  for (int i = 0; i < 6; ++i) lib::restart_watcher(bench.app(), bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("end PrimeRX", 5));
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX verbose", 6));
  EXPECT_EQ(bench.journal.running(), 1);
  EXPECT_TRUE(holds_sender(bench));
  EXPECT_THAT(log.text(), HasSubstr(line("INFO", "restart_watcher called — restarting file watcher")));
}

TEST(WatcherDispatch, SwitchingSystemsStopsTheOldWatcher) {
  testing::BackgroundBench bench;
  lib::start_watcher(bench.app(), bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX verbose", 1));

  bench.settings.set_type(std::string("ComputerRX"));
  lib::start_watcher(bench.app(), bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("start ComputerRX verbose", 1));
  ASSERT_TRUE(bench.journal.wait_for_count("end PrimeRX", 1));

  bench.settings.set_type(std::string("PioneerApi"));
  lib::dispatch_watcher(bench.app(), true, bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("end ComputerRX", 1));
  EXPECT_EQ(bench.journal.running(), 0);
  EXPECT_FALSE(holds_sender(bench));
}

}  // namespace
}  // namespace ve
