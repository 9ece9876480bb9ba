// The two ComputerRx commands as the page calls them, with the settings file, the
// credential store (gnome-keyring on a private bus) and the courier stand-in.
#include "src/computer_rx/commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "tests/computer_rx/computer_rx_home.hpp"
#include "tests/computer_rx/order_rows.hpp"
#include "tests/computer_rx/signature_fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::computer_rx {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Both commands take no arguments from the page, so an empty object is enough. Any name other than
// "sync_computer_orders" runs the clearing command.
commands::CommandResult call(const std::string& name, platform::AppHandle app) {
  const nlohmann::json args = nlohmann::json::object();
  const commands::ArgReader reader(name, args, std::move(app));
  return name == "sync_computer_orders" ? sync_computer_orders(reader) : clear_canceled_computer_orders(reader);
}

// An unexpected success turns into "resolved ..." instead of failing on access to a missing error,
// so the comparison prints what came back.
std::string rejection(const commands::CommandResult& result) {
  return result ? "resolved " + result->dump() : result.error().get<std::string>();
}

// No Secret Service on the bus: every courier key read fails.
class ComputerRxCommands : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
  // private bus.
  void SetUp() override { ASSERT_TRUE(testing::PrivateSessionBus::shared()); }
  testing::ComputerRxHome h;
};

// Settings are valid here, leaving the absent database as the cause. Its text is taken from the
// clearing command, which passes it on bare, and the sync must return and log the same text behind
// its own prefix.
TEST_F(ComputerRxCommands, WithoutTheDatabaseFile) {
  h.home.write_json(h.settings_file("https://api.localhost:1"));
  testing::LogCapture capture;
  auto sync = call("sync_computer_orders", h.f.app);
  auto clear = call("clear_canceled_computer_orders", h.f.app);
  ASSERT_FALSE(sync);
  ASSERT_FALSE(clear);
  const std::string database_text = rejection(clear);
  EXPECT_FALSE(database_text.empty());
  EXPECT_EQ(rejection(sync), "Error getting db pool: " + database_text);
  EXPECT_THAT(capture.text(), HasSubstr("[ERROR] Error getting db pool: " + database_text));
  // Opening must not create the file as a side effect, or a later call would find an empty
  // database without tables.
  EXPECT_FALSE(std::filesystem::exists(h.home.folder() / "verudoraz-evoruduz.db"));
}

// The two commands differ in what they need: the sync is refused for another pharmacy system,
// while clearing removes the rows with status -1 and leaves the one with status 1.
TEST_F(ComputerRxCommands, AnotherPharmacySystem) {
  h.create_database();
  h.home.write_json(h.settings_file("https://api.localhost:1", "PrimeRX"));
  auto db = h.database->open();
  testing::insert_order(db, "C1", "t1", -1);
  testing::insert_order(db, "C2", "t2", -1);
  testing::insert_order(db, "K1", "t3", 1);
  EXPECT_EQ(rejection(call("sync_computer_orders", h.f.app)), "Settings not configured");
  // Clearing needs no settings at all.
  auto cleared = call("clear_canceled_computer_orders", h.f.app);
  ASSERT_TRUE(cleared) << rejection(cleared);
  EXPECT_TRUE(cleared->is_null());
  EXPECT_FALSE(testing::stored_order(db, "C1"));
  EXPECT_FALSE(testing::stored_order(db, "C2"));
  EXPECT_TRUE(testing::stored_order(db, "K1"));
  EXPECT_TRUE(call("clear_canceled_computer_orders", h.f.app));  // nothing left to clear
}

// Database and settings are both in place, so the sync gets as far as the courier key. The failure
// rejects the command with the same text that goes to the log.
TEST_F(ComputerRxCommands, AnUnreadableCourierKeyRejectsTheSync) {
  h.create_database();
  h.home.write_json(h.settings_file("https://api.localhost:1"));
  testing::LogCapture capture;
  const std::string text = rejection(call("sync_computer_orders", h.f.app));
  EXPECT_THAT(text, StartsWith("Error reading from keyring: "));
  EXPECT_THAT(capture.text(), HasSubstr("[ERROR] sync_computer_orders: failed to read courier settings - " + text));
}

// A Secret Service holding the courier key.
class ComputerRxSync : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::CourierKeyring::start(); }
  // Stopping the daemon with the suite keeps its key from being found by tests that expect no
  // Secret Service on the shared bus.
  static void TearDownTestSuite() { testing::CourierKeyring::stop(); }
  void SetUp() override {
    // store() returns an empty text on success, so a daemon that failed to start shows its reason
    // here.
    ASSERT_EQ(testing::CourierKeyring::store("key-1"), "");
    // The courier stub is shared by the process, so requests recorded earlier are taken out before
    // this test looks at its own.
    courier.received();
    h.create_database();
    h.home.write_json(h.settings_file(courier.origin()));
    // The sync takes the price from this record: 9.99 here comes back as -9.99 in the payment
    // file.
    testing::write_text(h.folders.data() / "LORD.txt", testing::lord_record("T1", "9.99"));
  }

  // A delivered answer that takes a while, so that two passes would overlap.
  std::string slow_delivered_order() {
    const std::string tracking = shared.tracking("slow");
    courier.answer("/api/Orders/" + tracking, 200, testing::status_answer(tracking, 3),
                   {{"Content-Type", "application/json"}}, 1);
    courier.answer("/api/Orders/Signature/" + tracking + "/png", 200, testing::kTinyPngBase64,
                   {{"Content-Type", "text/plain"}});
    return tracking;
  }

  testing::SharedCourier& shared = testing::SharedCourier::process_wide();
  // Bound to the member above, so `shared` has to stay declared first.
  testing::CourierStub& courier = shared.stub();
  testing::ComputerRxHome h;
};

// Follows one order through a full pass: its row goes from status 1 to 2, the payment line is
// written to the exchange folder, and the PNG signature from the courier ends up there as a bitmap
// named after the ticket.
TEST_F(ComputerRxSync, OnePassOnDemand) {
  const std::string tracking = slow_delivered_order();
  auto db = h.database->open();
  testing::insert_order(db, "T1", tracking, 1);
  auto result = call("sync_computer_orders", h.f.app);
  ASSERT_TRUE(result) << rejection(result);
  EXPECT_TRUE(result->is_null());
  EXPECT_EQ(testing::stored_order(db, "T1")->status, 2);
  EXPECT_EQ(testing::read_text(h.folders.io() / "PAYMENTT1.TXT"),
            "T1\t3\tLUMO OVERNIGHT\t" + testing::us_date_today() + "\t-9.99");
  EXPECT_TRUE(std::filesystem::exists(h.folders.io() / "T1.bmp"));
  const auto requests = courier.received();
  // Guards the index below; an empty list would make requests[0] undefined.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].header("ApiKey"), "key-1");
}

// The row would end at status 2 even if both passes had handled it, so the number of signature
// downloads is what shows that the order was fulfilled once.
TEST_F(ComputerRxSync, TwoPassesStartedTogetherFulfilAnOrderOnce) {
  const std::string tracking = slow_delivered_order();
  auto db = h.database->open();
  testing::insert_order(db, "T1", tracking, 1);
  // The async policy forces separate threads. A deferred call would run inside get(), one after
  // the other, and the passes would never overlap.
  auto first = std::async(std::launch::async, [&] { return call("sync_computer_orders", h.f.app); });
  auto second = std::async(std::launch::async, [&] { return call("sync_computer_orders", h.f.app); });
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  int signatures = 0;
  for (const auto& request : courier.received())
    if (request.path == "/api/Orders/Signature/" + tracking + "/png") ++signatures;
  EXPECT_EQ(signatures, 1);
  EXPECT_EQ(testing::stored_order(db, "T1")->status, 2);
}

// A failure for one order is not a failure of the command. The row keeps status 1, so it remains
// an open order.
TEST_F(ComputerRxSync, ACourierFailureStillResolves) {
  const std::string tracking = shared.tracking("down");
  courier.answer("/api/Orders/" + tracking, 503, "busy", {{"Content-Type", "text/plain"}});
  auto db = h.database->open();
  testing::insert_order(db, "T1", tracking, 1);
  auto result = call("sync_computer_orders", h.f.app);
  ASSERT_TRUE(result) << rejection(result);
  EXPECT_EQ(testing::stored_order(db, "T1")->status, 1);
  // The clean-up event is sent even after the courier failure, with an empty list because no order
  // was removed.
  EXPECT_THAT(h.f.desktop.events, ::testing::ElementsAre(std::pair<std::string, std::string>{
                                      "delivered-orders-deleted-computer", R"({"orderIds":[]})"}));
}

}  // namespace
}  // namespace ve::computer_rx
