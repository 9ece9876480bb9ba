/*
 * Checks the text form of a log record and the rule for which records are written. format_line
 * puts stamp, target, level and message on one line ended by a line feed, file_stamp writes the
 * same time in a form fit for file names, and passes weighs a level against a list of error-only
 * targets. The time is an argument, so results are compared in full. Two tests run in a distant
 * time zone to prove that the stamps are in UTC.
 */
#include "src/platform/log_line.hpp"

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "src/platform/log_time.hpp"
#include "tests/platform/log_test_support.hpp"

namespace ve::log {
namespace {

using test::fixed_time;

// Sets TZ far from UTC for one test, so any use of local time shows up.
class LogLineInOtherZone : public ::testing::Test {
 protected:
  // In POSIX notation "JST-9" means nine hours ahead of UTC. The change reaches the C library's
  // time functions through tzset.
  void SetUp() override {
    if (const char* tz = getenv("TZ")) saved_ = tz;
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  // Later tests share this process, so the zone is restored, or removed if there was none.
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  // Empty means TZ was not set, which is different from being set to an empty string.
  std::optional<std::string> saved_;
};

TEST_F(LogLineInOtherZone, LineIsStampedInUtc) {
  EXPECT_EQ(format_line(fixed_time(), "vazazovid_urirudav_uri::watcher::watcher", Level::Info,
                        "restart_watcher called — restarting file watcher"),
            "[2026-01-05][14:03:07][vazazovid_urirudav_uri::watcher::watcher][INFO] "
            "restart_watcher called — restarting file watcher\n");
}

TEST_F(LogLineInOtherZone, FileStampIsUtcAndSortable) {
  EXPECT_EQ(file_stamp(fixed_time()), "2026-01-05_14-03-07");
  // Just before midnight UTC is already the next day in JST; the stamp must not follow.
  using namespace std::chrono;
  // One second before the new year in UTC is 08:59:59 on 1 January in the test zone.
  EXPECT_EQ(file_stamp(sys_days{2025y / December / 31} + 23h + 59min + 59s), "2025-12-31_23-59-59");
}

TEST(LogLine, EveryLevelHasItsName) {
  const struct {
    Level level;
    const char* line;
  } cases[] = {
      {Level::Error, "[2026-01-05][14:03:07][t][ERROR] m\n"}, {Level::Warn, "[2026-01-05][14:03:07][t][WARN] m\n"},
      {Level::Info, "[2026-01-05][14:03:07][t][INFO] m\n"},   {Level::Debug, "[2026-01-05][14:03:07][t][DEBUG] m\n"},
      {Level::Trace, "[2026-01-05][14:03:07][t][TRACE] m\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_line(fixed_time(), "t", c.level, "m"), c.line);
}

TEST(LogLevelFilter, InfoAndAboveExceptErrorOnlyModules) {
  // Targets listed here pass errors only, together with the modules below them after "::". So
  // tls::handshake is held back at Info, while tlsx follows the general rule of Info and above.
  const std::vector<std::string> error_only{"app::db::tds::connection", "app::db::tds::tls"};
  const struct {
    Level level;
    const char* target;
    bool passes;
  } cases[] = {
      {Level::Error, "app::watcher", true},
      {Level::Warn, "app::watcher", true},
      {Level::Info, "app::watcher", true},
      {Level::Debug, "app::watcher", false},
      {Level::Trace, "app::watcher", false},
      {Level::Error, "app::db::tds::connection", true},
      {Level::Warn, "app::db::tds::connection", false},
      {Level::Info, "app::db::tds::tls", false},
      {Level::Info, "app::db::tds::tls::handshake", false},  // inside the module
      {Level::Error, "app::db::tds::tls::handshake", true},
      {Level::Info, "app::db::tds::tlsx", true},  // a different module that merely shares the prefix
      {Level::Info, "app::db::tds", true},        // the parent is not covered
      {Level::Debug, "app::db::tds::tlsx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passes(c.level, c.target, error_only), c.passes)
        << c.target << " at " << level_name(c.level);
}

}  // namespace
}  // namespace ve::log
