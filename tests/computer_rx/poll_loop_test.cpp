// The ComputerRx poll loop's start-up and its passes, run the way the worker runs
// them, with a real settings file and database.
#include "src/computer_rx/poll_loop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "src/lib/commands/system_pollers.hpp"
#include "tests/computer_rx/computer_rx_home.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::computer_rx {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// One pass of the loop, as the loop runs it.
void run_pass(testing::ComputerRxHome& h, sqlite::Connection& db) {
  // The pass needs a LoopControl, which the poller state hands to the body it runs. The body
  // returns after one pass, so this call does too.
  h.poller_state->run(h.f.app, "ComputerRX", [&](platform::AppHandle app, const poller::LoopControl& control) {
    run_computer_rx_pass(*app, db, true, control);
  });
}

class ComputerRxLoop : public ::testing::Test {
 protected:
  // The loop looks up the courier key over the session bus, so the tests need a bus of their own
  // before anything starts.
  void SetUp() override { ASSERT_TRUE(testing::PrivateSessionBus::shared()); }

  // The rate is taken as JSON, not as a number, so that a test can also write an invalid one such
  // as "hourly".
  void set_rate(const nlohmann::ordered_json& rate) {
    auto file = h.settings_file("https://api.localhost:1");
    file["settings"]["pharmacy"]["settings"]["locationDefaults"]["refreshRate"] = rate;
    h.home.write_json(file);
  }
  // Runs the loop as the worker does; the future is ready once it has returned.
  std::future<void> start() {
    // The destructor of a future from std::async waits for its thread. A test whose loop keeps
    // running must therefore call stop() first, or it would hang on leaving.
    return std::async(std::launch::async, [this] {
      h.poller_state->run(h.f.app, "ComputerRX", poller::system_pollers().at("ComputerRX"));
    });
  }

  testing::ComputerRxHome h;
};

TEST_F(ComputerRxLoop, WaitsOneIntervalBeforeItsFirstPass) {
  h.create_database();
  set_rate(0.5);
  // Capturing starts before the loop does, so the start-up line cannot be missed.
  testing::LogCapture capture;
  auto loop = start();
  ASSERT_TRUE(capture.wait_for("ComputerRX poller started. Checking every 1800 seconds"));
  // The timeout shows that the loop is still alive after 300 ms. That no pass has run is shown by
  // the log check at the end.
  EXPECT_EQ(loop.wait_for(300ms), std::future_status::timeout);
  h.poller_state->stop();
  // Stopping has to interrupt the wait of 1800 seconds, so the loop must return well before its
  // interval is over.
  ASSERT_EQ(loop.wait_for(10s), std::future_status::ready);
  EXPECT_THAT(capture.text(), Not(HasSubstr("tick")));
}

TEST_F(ComputerRxLoop, AnIntervalBelowAMinuteIsRaisedToIt) {
  h.create_database();
  // 0.001 hours is 3.6 seconds, which rounds to the 4 named in the warning before it is raised to
  // 60.
  set_rate(0.001);  // 4 s
  testing::LogCapture capture;
  auto loop = start();
  ASSERT_TRUE(capture.wait_for("Checking every 60 seconds"));
  h.poller_state->stop();
  ASSERT_EQ(loop.wait_for(10s), std::future_status::ready);
  EXPECT_THAT(capture.text(), HasSubstr("[WARN] ComputerRX poller: an interval of 4 seconds is too short, using 60 "
                                        "seconds"));
}

TEST_F(ComputerRxLoop, StartFailuresEndTheLoop) {
  // The two failures are staged in the order the loop meets them: first a good rate without a
  // database, then a database with a bad rate.
  set_rate(0.5);  // no database file yet
  {
    testing::LogCapture capture;
    ASSERT_EQ(start().wait_for(10s), std::future_status::ready);
    EXPECT_THAT(capture.text(), HasSubstr("[ERROR] Error getting db pool: "));
  }
  h.create_database();
  set_rate("hourly");
  testing::LogCapture capture;
  ASSERT_EQ(start().wait_for(10s), std::future_status::ready);
  EXPECT_THAT(capture.text(), HasSubstr("[ERROR] Error getting computer time interval: Parsing error: Failed to get "
                                        "user entered time interval"));
}

TEST_F(ComputerRxLoop, APassWithoutUsableSettingsIsSkipped) {
  h.create_database();
  auto db = h.database->open();
  auto pass = [&] { run_pass(h, db); };
  {
    h.home.write("{}");
    testing::LogCapture capture;
    pass();
    // An unconfigured courier is an ordinary state and is logged as information, while the missing
    // key below is logged as an error.
    EXPECT_THAT(capture.text(), HasSubstr("[INFO] ComputerRX poller: courier not configured, skipping tick"));
  }
  h.home.write_json(h.settings_file("https://api.localhost:1"));
  testing::LogCapture capture;
  pass();  // nothing on this bus holds the courier key
  const std::string log = capture.text();
  EXPECT_THAT(log,
              HasSubstr("[ERROR] ComputerRX poller: failed to read courier settings - Error reading from keyring: "));
  // Without courier settings the pass gives up before the tick begins.
  EXPECT_THAT(log, Not(HasSubstr("tick started")));
}

// With the courier key saved, the pass reads the rest of its settings afresh.
class ComputerRxLoopWithCourierKey : public ::testing::Test {
 protected:
  // The keyring is started once for the whole suite, and the key is stored again before each test.
  static void SetUpTestSuite() { testing::CourierKeyring::start(); }
  static void TearDownTestSuite() { testing::CourierKeyring::stop(); }
  void SetUp() override {
    ASSERT_EQ(testing::CourierKeyring::store("key-1"), "");
    h.create_database();
  }
  testing::ComputerRxHome h;
};

TEST_F(ComputerRxLoopWithCourierKey, APassRunsATickOnlyForComputerRx) {
  auto db = h.database->open();
  {
    // The poller still runs under the name ComputerRX, but the settings file now selects another
    // system. The pass reads the file itself and stops there.
    h.home.write_json(h.settings_file("https://api.localhost:1", "PrimeRX"));
    testing::LogCapture capture;
    run_pass(h, db);
    const std::string log = capture.text();
    EXPECT_THAT(log, HasSubstr("[ERROR] failed to get ComputerRX settings - Settings not configured"));
    EXPECT_THAT(log, Not(HasSubstr("tick started")));
  }
  auto file = h.settings_file("https://api.localhost:1");
  // The value 12 reappears in the log line about removed orders, which proves that the pass took
  // it from the file just written.
  file["settings"]["pharmacy"]["settings"]["locationDefaults"]["deliveryHistory"] = 12;
  h.home.write_json(file);
  testing::LogCapture capture;
  run_pass(h, db);
  const std::string log = capture.text();
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: tick started"));
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: removed 0 delivered order(s) older than 12 days"));
  // Both passes used the same desktop, so a single event in total means that the refused pass sent
  // none if the tick sent its own.
  EXPECT_EQ(h.f.desktop.events.size(), 1u);
}

}  // namespace
}  // namespace ve::computer_rx
