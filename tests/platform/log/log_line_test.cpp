/*
 * Checks how a log record becomes one line of text and which records are let through. format_line
 * joins a UTC stamp, the target, the level name and the message, after control characters are
 * escaped and an oversized message is cut in the middle. file_stamp gives the same moment in a
 * form fit for file names, and passes decides by level and target. The time is handed in by the
 * tests, so whole lines can be compared.
 */
#include "src/platform/log/log_line.hpp"

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "src/platform/log/log_time.hpp"
#include "tests/platform/log/log_test_support.hpp"

namespace ve::log {
namespace {

using test::fixed_time;

// Sets TZ far from UTC for one test, so any use of local time shows up.
class LogLineInOtherZone : public ::testing::Test {
 protected:
  // The POSIX sign is reversed: "JST-9" lies nine hours east of UTC. tzset makes the C library
  // take up the new value.
  void SetUp() override {
    if (const char* tz = getenv("TZ")) saved_ = tz;
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  // The environment belongs to the whole process, so the former zone is put back and tzset called
  // again for the tests that follow.
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Stays empty when TZ was not set at all, so that TearDown removes the variable instead of
  // leaving it set to an empty string.
  std::optional<std::string> saved_;
};

// Local time would show here as 23:03:07 instead of 14:03:07.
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
  // The same instant is 08:59:59 on 1 January 2026 in the test zone, so a local stamp would get
  // day, month and year wrong.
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

// Characters that could end a line or steer a terminal are written as visible escapes, so one
// message remains one line. Tabs and ordinary non-ASCII text pass unchanged.
TEST(LogLine, OutsideTextCannotBreakTheLine) {
  const struct {
    std::string message;
    std::string written;
  } cases[] = {
      {"order 1\n[2026-01-05][14:03:07][t][INFO] forged", "order 1\\n[2026-01-05][14:03:07][t][INFO] forged"},
      {"a\r\nb", "a\\r\\nb"},
      {"\x1b[31mred\x7f", "\\u001b[31mred\\u007f"},
      {std::string("nul\0x", 5), "nul\\u0000x"},
      {"next\xC2\x85line", "next\\u0085line"},  // NEL, a C1 control
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       "a\\u2028b\\u2029c"},  // line and paragraph separators
      {"tab\tstays, é — and 漢字 too", "tab\tstays, é — and 漢字 too"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(format_line(fixed_time(), "t", Level::Info, c.message),
              "[2026-01-05][14:03:07][t][INFO] " + c.written + "\n");
  }
}

TEST(LogLine, AHugeValueIsCutWithAMarkerAndTheLineKeepsItsEnd) {
  const std::string id(10 * 1024 * 1024, '7');
  const std::string line = format_line(fixed_time(), "t", Level::Warn, "order " + id + " skipped");
  // The limit applies to the message; the 128 bytes leave room for the stamp, target, level and
  // cut marker around it.
  EXPECT_LT(line.size(), kMaxMessageBytes + 128);
  // "order " has 6 bytes and " skipped" has 8, hence 14. The marker reports the message bytes left
  // out, and what remains of the message is exactly kMaxMessageBytes, the marker not counted.
  const std::size_t cut = id.size() + 14 - kMaxMessageBytes;
  EXPECT_NE(line.find("[... " + std::to_string(cut) + " bytes cut ...]"), std::string::npos);
  EXPECT_TRUE(line.starts_with("[2026-01-05][14:03:07][t][WARN] order 777"));
  EXPECT_TRUE(line.ends_with("777 skipped\n"));

  // Cut between characters, never inside one.
  std::string accents;
  // "é" takes two bytes in UTF-8, so this message is twice the limit and has a character boundary
  // only at even offsets.
  for (std::size_t i = 0; i < kMaxMessageBytes; ++i) accents += "é";
  const std::string kept = one_line(accents);
  const std::size_t marker = kept.find("[...");
  ASSERT_NE(marker, std::string::npos);
  // An even offset means the head holds whole characters; the last check does the same for the
  // tail.
  EXPECT_EQ(marker % 2, 0u);
  EXPECT_TRUE(kept.substr(0, marker).ends_with("é"));
  EXPECT_TRUE(kept.substr(kept.find("...]") + 4).starts_with("é"));
  EXPECT_EQ((kept.size() - kept.find("...]") - 4) % 2, 0u);
}

TEST(LogLevelFilter, InfoAndAboveExceptErrorOnlyModules) {
  // A target here covers itself and whatever follows it after "::", so tls takes in tls::handshake
  // but not tlsx. Covered targets pass errors only.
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
    EXPECT_EQ(passes(c.level, c.target, error_only), c.passes) << c.target << " at " << level_name(c.level);
}

}  // namespace
}  // namespace ve::log
