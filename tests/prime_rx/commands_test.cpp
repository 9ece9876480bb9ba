// The page's PrimeRx order commands, with a real Secret Service for the courier
// key, the loopback courier and a real migrated database.
#include "src/prime_rx/commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <span>

#include "config/app_config.hpp"
#include "src/lib/commands/command_list.hpp"
#include "src/platform/desktop/credential_store.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/prime_rx/poll_bench.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Calls the two order commands directly with an empty argument object and checks their answers,
// then the rows, events, export file and courier requests they leave behind. The fixture keeps one
// keyring and one loopback courier for the whole suite, while each test has its own bench for
// settings and database. A test that needs the database must seed a row or call bench.database()
// first; without either, opening it fails, and two tests rely on that.
commands::CommandResult call(commands::CommandResult (*command)(const commands::ArgReader&),
                             const platform::AppHandle& app) {
  const nlohmann::json args = nlohmann::json::object();
  return command(commands::ArgReader("command", args, app));
}

class OrderCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = testing::KeyringDaemon::start();
    // A daemon that does not start fails nothing here: its error text is kept, and the first
    // assertion in SetUp then stops each test with it.
    if (started)
      keyring = std::move(*started);
    else
      keyring_error = started.error();
    courier = new testing::SharedCourier;
  }
  static void TearDownTestSuite() {
    delete courier;
    keyring.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(keyring) << keyring_error;
    const std::string_view key = "key-1";
    // Stored again before each test; the sync test expects this same value in the ApiKey header of
    // the requests the courier receives.
    auto stored =
        platform::secret_service_store()->set(config::identifier, "courier-api-key",
                                              std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    ASSERT_TRUE(stored) << stored.error().message;
  }

  static inline std::unique_ptr<testing::KeyringDaemon> keyring;
  static inline std::string keyring_error;
  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, so answers set
  // by one test are given to an object the next test shares.
  static inline testing::SharedCourier* courier = nullptr;
  testing::PollBench bench;
};

TEST_F(OrderCommands, SyncRunsOnePassNowAndAnswersNull) {
  bench.write_settings(courier->stub().origin());
  courier->answer("TRK-S1", 3, {{testing::today_at("08:30:00"), "Delivered"}});
  courier->answer("TRK-S2", 4);
  bench.seed("S1", "TRK-S1", 1);
  bench.seed("S2", "TRK-S2", 1);
  bench.seed("S3", "TRK-UNREACHABLE", 1);  // the courier answers 404: logged, the call still succeeds

  auto answer = call(sync_prime_orders, bench.handle());

  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(answer->is_null());
  auto rows = bench.rows();
  // The courier's status 3 becomes 2 in the row, with the date of its update, and its 4 becomes
  // -1. S3 got no usable answer and keeps the 1 it was seeded with.
  EXPECT_EQ(rows["S1"], std::make_pair(2, testing::today_at("08:30:00")));
  EXPECT_EQ(rows["S2"].first, -1);
  EXPECT_EQ(rows["S3"].first, 1);
  // Only the delivered order reaches the export file; the canceled S2 and the unanswered S3 add no
  // line.
  EXPECT_EQ(testing::read_text(bench.export_file()), "S1,TRK-S1," + testing::today_at("08:30:00") + "\n");
  std::vector<std::string> names;
  for (const auto& [name, payload] : bench.events()) names.push_back(name);
  // The order of the events is checked too. The last one comes even though S1, S2 and S3 are all
  // still in the table.
  EXPECT_THAT(names, ElementsAre("prime-orders-delivered", "prime-orders-canceled", "delivered-orders-deleted-prime"));
  for (const auto& received : courier->stub().received()) EXPECT_EQ(received.header("ApiKey"), "key-1");
}

TEST_F(OrderCommands, SyncWaitsForThePassOfTheLoopInProgress) {
  bench.write_settings(courier->stub().origin());
  bench.database();
  // Holding this lock plays the part of a pass the loop is running. The settings and database are
  // in place first, so the sync has nothing else to fail on.
  auto loop_pass = poller::lock_pass(bench.app(), "PrimeRX");
  auto answer = std::async(std::launch::async, [&] { return call(sync_prime_orders, bench.handle()); });
  // Until the unlock only EXPECT is used: an ASSERT would return early, and the future's
  // destructor would then wait for a command that is itself waiting for this lock.
  EXPECT_EQ(answer.wait_for(200ms), std::future_status::timeout);
  EXPECT_TRUE(bench.events().empty());
  loop_pass.unlock();
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(answer.get());
}

TEST_F(OrderCommands, SyncRejectsBeforeAnyPassWhenItLacksWhatAPassNeeds) {
  bench.database();
  testing::write_text(bench.data_folder() / "settings.json", "{}");
  EXPECT_EQ(call(sync_prime_orders, bench.handle()).error(), "Settings not configured");

  // Complete settings for another pharmacy system get the same answer as empty ones. Had a pass
  // run, the courier's 4 would have turned C1 from 1 to -1.
  bench.write_settings(courier->stub().origin(), "ComputerRX");
  bench.seed("C1", "TRK-C1", 1);
  courier->answer("TRK-C1", 4);
  EXPECT_EQ(call(sync_prime_orders, bench.handle()).error(), "Settings not configured");
  EXPECT_EQ(bench.rows()["C1"].first, 1);
  EXPECT_TRUE(bench.events().empty());
}

TEST_F(OrderCommands, SyncWithoutTheDatabaseNamesThePool) {
  bench.write_settings(courier->stub().origin());
  testing::LogCapture log;
  auto answer = call(sync_prime_orders, bench.handle());
  ASSERT_FALSE(answer);
  EXPECT_THAT(answer.error().get<std::string>(),
              StartsWith("Error getting db pool: File system error: unable to open"));
  // The page and the log get the same text, so a report from the page can be found in the log.
  EXPECT_THAT(log.text(), HasSubstr(answer.error().get<std::string>()));
}

TEST_F(OrderCommands, ClearingDeletesOnlyCanceledOrders) {
  for (auto [id, status] :
       std::vector<std::pair<std::string, int>>{{"X1", -1}, {"F", 0}, {"X2", -1}, {"P", 1}, {"D", 2}})
    bench.seed(id, "T-" + id, status);
  auto answer = call(clear_canceled_prime_orders, bench.handle());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(answer->is_null());
  std::vector<std::string> kept;
  for (const auto& [id, row] : bench.rows()) kept.push_back(id);
  // ElementsAre is strict about order: the rows were seeded as X1, F, X2, P, D and come back
  // sorted by id.
  EXPECT_THAT(kept, ElementsAre("D", "F", "P"));
  EXPECT_TRUE(bench.events().empty());

  // Nothing left to clear is no failure.
  EXPECT_TRUE(call(clear_canceled_prime_orders, bench.handle()));
}

TEST_F(OrderCommands, ClearingWithoutTheDatabaseRejectsWithTheBareText) {
  // Unlike the sync, clearing puts no "Error getting db pool" in front of the database's text.
  EXPECT_THAT(call(clear_canceled_prime_orders, bench.handle()).error().get<std::string>(),
              StartsWith("unable to open database file"));
}

TEST_F(OrderCommands, BothAreCommandsOfTheProgramThatRunAsTasks) {
  for (const char* name : {"sync_prime_orders", "clear_canceled_prime_orders"}) {
    const auto* entry = lib::commands::app_commands().find(name);
    // Must stop the test, since the next line reads through the pointer.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->runs_on, commands::RunsOn::Task) << name;
  }
}

}  // namespace
}  // namespace ve::prime_rx
