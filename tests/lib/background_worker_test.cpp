// The background worker as the shell starts it: the poll loop of the configured
// system, one at a time, with recording loops in place of the systems' pollers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/poller/worker.hpp"
#include "tests/lib/background_support.hpp"
#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Strings = std::vector<std::string>;

constexpr std::string_view kTarget = "[vazazovid_urirudav_uri::poller::worker]";

// Builds a whole log line, newline included, so a match also proves that the message ends there: a
// line for "PrimeRX" can't be satisfied by one with more text after it.
std::string line(std::string_view level, const std::string& message) {
  return std::string(kTarget) + "[" + std::string(level) + "] " + message + "\n";
}

TEST(BackgroundWorker, EachSystemStartsItsOwnLoop) {
  for (std::string type : {"PrimeRX", "ComputerRX", "PioneerApi"}) {
    SCOPED_TRACE(type);
    testing::BackgroundBench bench;
    bench.settings.set_type(type);
    testing::LogCapture log;
    lib::start_worker(bench.app(), bench.background);
    // The loop starts on a task thread, so its event has to be awaited. ASSERT stops the round
    // here if it never comes.
    ASSERT_TRUE(bench.journal.wait_for_count("start " + type, 1));
    // Matches the complete list, so a start of any other system's loop fails too.
    EXPECT_THAT(bench.journal.events(), ElementsAre("start " + type));
    EXPECT_THAT(log.text(), HasSubstr(line("INFO", "start_worker: starting poller for " + type)));
  }
}

TEST(BackgroundWorker, OtherTypesStartNothing) {
  // The type must match a registry name exactly: another case, a trailing space, the mere
  // beginning of "PioneerApi" and an empty type all count as unknown.
  for (std::string type : {"primerx", "PrimeRX ", "Pioneer", "Liberty", "Database", "ScriptPro", "CustomQR", ""}) {
    SCOPED_TRACE("[" + type + "]");
    testing::BackgroundBench bench;
    testing::LogCapture log;
    // Called directly on the test's thread, so the journal and the log can be read without
    // waiting.
    poller::run_worker(bench.app(), true, type, *bench.background.pollers);
    EXPECT_THAT(bench.journal.events(), IsEmpty());
    const std::string text = log.text();
    // The starting line is logged even for a type that has no loop, and the warning follows it.
    // Comparing positions checks that order, which two substring checks would not.
    const auto starting = text.find(line("INFO", "start_worker: starting poller for " + type));
    const auto unknown = text.find(line("WARN", "Unknown pharmacy type"));
    ASSERT_NE(starting, std::string::npos) << text;
    ASSERT_NE(unknown, std::string::npos) << text;
    EXPECT_LT(starting, unknown);
  }
}

TEST(BackgroundWorker, LinesOnlyWhenVerbose) {
  testing::BackgroundBench bench;
  {
    // This capture ends with the block, so the quiet runs are judged apart from the verbose run
    // below.
    testing::LogCapture log;
    poller::run_worker(bench.app(), false, std::string("Liberty"), *bench.background.pollers);
    // A type that can't be read is passed over silently as well when logging is off.
    poller::run_worker(bench.app(), false, std::unexpected(testing::not_configured_parsing()),
                       *bench.background.pollers);
    EXPECT_EQ(log.text(), "");
  }
  testing::LogCapture log;
  poller::run_worker(bench.app(), true, std::unexpected(testing::not_configured_parsing()), *bench.background.pollers);
  EXPECT_THAT(
      log.text(),
      HasSubstr(line("WARN", R"(start_worker: unable to read pharmacy type: Parsing("Settings not configured"))")));
  EXPECT_THAT(bench.journal.events(), IsEmpty());
}

// The failed read is logged although the flag that allows logging is unknown. The type is still
// readable, so the PrimeRX loop starts, only without its starting line.
TEST(BackgroundWorker, AnUnreadableVerboseFlagIsReportedAndCountsAsOff) {
  testing::BackgroundBench bench;
  bench.settings.set_verbose(std::unexpected(
      settings::SettingsError{settings::SettingsError::Kind::FileSystem, "No such file or directory (os error 2)"}));
  testing::LogCapture log;
  lib::start_worker(bench.app(), bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX", 1));
  const std::string text = log.text();
  // The raw string needs the delimiter x because the message itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  EXPECT_THAT(
      text,
      HasSubstr(line(
          "WARN",
          R"x(start_worker: could not read verbose_logging setting: FileSystem("No such file or directory (os error 2)"))x")));
  EXPECT_THAT(text, Not(HasSubstr("starting poller")));
}

TEST(BackgroundWorker, RestartsLeaveExactlyOneLoopAndNeverTwoAtOnce) {
  testing::BackgroundBench bench;
  for (int i = 0; i < 6; ++i) lib::restart_worker(bench.app(), bench.background);
  // Six starts with one loop at a time mean five ends, and the sixth loop still runs. Both counts
  // are awaited, so running is 6 - 5 = 1 when it is read.
  ASSERT_TRUE(bench.journal.wait_for_count("end PrimeRX", 5));
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX", 6));
  EXPECT_EQ(bench.journal.running(), 1);
  // The running count alone would miss a brief overlap during a restart; the high-water mark keeps
  // it.
  EXPECT_EQ(bench.journal.most_running(), 1);
}

TEST(BackgroundWorker, ASwitchOfSystemEndsTheOldLoopFirst) {
  testing::BackgroundBench bench;
  lib::start_worker(bench.app(), bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("start PrimeRX", 1));

  // An unreadable type is no decision to switch: the loop goes on.
  bench.settings.set_type(std::unexpected(testing::not_configured_parsing()));
  // Returns without starting a loop, so the count read next shows whether the running one was left
  // alone.
  poller::run_worker(bench.app(), true, bench.settings.type(), *bench.background.pollers);
  EXPECT_EQ(bench.journal.running(), 1);

  bench.settings.set_type(std::string("ComputerRX"));
  lib::restart_worker(bench.app(), bench.background);
  ASSERT_TRUE(bench.journal.wait_for_count("start ComputerRX", 1));
  // The order matters here: the old loop's end must be recorded before the new loop's start.
  EXPECT_THAT(bench.journal.events(), ElementsAre("start PrimeRX", "end PrimeRX", "start ComputerRX"));

  // A system without a poller ends the one that ran.
  poller::run_worker(bench.app(), true, std::string("Liberty"), *bench.background.pollers);
  // Read without waiting, which holds only because run_worker returns after the old loop has
  // ended.
  EXPECT_THAT(bench.journal.events(),
              ElementsAre("start PrimeRX", "end PrimeRX", "start ComputerRX", "end ComputerRX"));
  EXPECT_EQ(bench.journal.running(), 0);
}

TEST(BackgroundWorker, RestartCommandLogsWhenVerbose) {
  testing::BackgroundBench bench;
  // Liberty has no loop in the bench, so the restarts log without leaving one running.
  bench.settings.set_type(std::string("Liberty"));
  for (bool verbose : {false, true}) {
    // The same bench serves both rounds: the restart reads the flag afresh each time, and each
    // round has its own log capture.
    bench.settings.set_verbose(verbose);
    testing::LogCapture log;
    lib::restart_worker(bench.app(), bench.background);
    const std::string restart = line("INFO", "restart_worker called — restarting background poller");
    // Written before the worker is spawned.
    EXPECT_EQ(log.text().find(restart) != std::string::npos, verbose);
  }
}

}  // namespace
}  // namespace ve
