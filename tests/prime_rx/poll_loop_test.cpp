// The start of the PrimeRx poll loop and its pauses.
#include "src/prime_rx/poll_loop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "src/lib/commands/system_pollers.hpp"
#include "tests/prime_rx/poll_bench.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Blocks until the loop has ended, so a test whose loop ends by itself can read the log right
// after it, and one whose loop pauses must run it on another thread.
void run_loop(testing::PollBench& bench) {
  bench.app().state<poller::PollerState>().run(bench.handle(), "PrimeRX", run_prime_rx_poller);
}

TEST(PrimeRxPoller, IsTheLoopOfThePrimeRxSystem) {
  const auto& pollers = poller::system_pollers();
  ASSERT_EQ(pollers.count("PrimeRX"), 1u);
}

TEST(PrimeRxPoller, EndsAtOnceWithoutAnInterval) {
  testing::PollBench bench;
  auto settings = testing::front_end_settings("PrimeRX");
  settings["settings"]["pharmacy"]["settings"]["locationDefaults"] = nullptr;
  testing::write_text(bench.data_folder() / "settings.json", settings.dump());
  // With the database in place, the unreadable interval is the only thing left that can end the
  // loop.
  bench.database();
  testing::LogCapture log;
  run_loop(bench);
  const auto lines = log.text();
  EXPECT_THAT(lines, HasSubstr("Could not read interval between prime rx polls: Parsing error: invalid type: null"));
  EXPECT_THAT(lines, HasSubstr("Error getting prime time interval: Settings not configured"));
  // The interval is read before the start is announced, so a failure there leaves no start line.
  EXPECT_THAT(lines, ::testing::Not(HasSubstr("PrimeRX poller started")));
}

TEST(PrimeRxPoller, EndsAtOnceWithoutTheDatabase) {
  testing::PollBench bench;
  // The rate is readable here (0.5 h is 1800 s) and bench.database() is deliberately not called,
  // so the loop gets past its start line and ends at opening the database.
  bench.write_settings("https://api.courier.test");
  testing::LogCapture log;
  run_loop(bench);
  const auto lines = log.text();
  EXPECT_THAT(lines, HasSubstr("PrimeRX poller started. Checking every 1800 seconds"));
  EXPECT_THAT(lines, HasSubstr("Error getting db pool: File system error: unable to open database file"));
}

// A rate of 0 would make the passes run back to back; the loop pauses 30 s
// instead, and a stop ends the pause at once.
TEST(PrimeRxPoller, PausesAtLeastThirtySecondsBeforeItsFirstPassAndStopsDuringThePause) {
  testing::PollBench bench;
  auto settings = testing::front_end_settings("PrimeRX");
  settings["settings"]["pharmacy"]["settings"]["locationDefaults"]["refreshRate"] = 0;
  testing::write_text(bench.data_folder() / "settings.json", settings.dump());
  bench.database();
  testing::LogCapture log;
  auto loop = std::async(std::launch::async, [&] { run_loop(bench); });
  ASSERT_TRUE(log.wait_for("PrimeRX poller started. Checking every 30 seconds"));
  // A timeout means the loop is still running, here in its pause.
  EXPECT_EQ(loop.wait_for(300ms), std::future_status::timeout);
  // Needed for the test to end as well: the future of std::async waits in its destructor for the
  // thread.
  bench.app().state<poller::PollerState>().stop();
  ASSERT_EQ(loop.wait_for(5s), std::future_status::ready);
  // The pause comes before the first pass, so a stop during it leaves neither a tick in the log
  // nor an event for the page.
  EXPECT_THAT(log.text(), ::testing::Not(HasSubstr("tick started")));
  EXPECT_TRUE(bench.events().empty());
}

}  // namespace
}  // namespace ve::prime_rx
