// Passes of the PioneerRx shipment poller over a real database file in the user's
// profile, with the courier and PioneerRx as loopback stand-ins.
#include "src/pioneer_api/shipment_poller.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "src/lib/commands/system_pollers.hpp"
#include "src/pioneer_api/signature_upload.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/pioneer_api/delivery_support.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::pioneer_api {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string status_answer(const std::string& tracking, int code, bool signed_for = true) {
  return R"({"ID":"c-1","TrackingNumber":")" + tracking + R"(","StatusCode":)" + std::to_string(code) +
         R"(,"SignatureURL":)" + (signed_for ? R"("https://courier.example/sig")" : "null") +
         R"(,"VpodDownload":null,"StatusUpdates":[]})";
}

void run(sqlite::Connection& c, const std::string& sql) {
  if (auto done = c.execute(sql); !done) throw std::runtime_error(sql + ": " + done.error().message);
}

class PioneerShipmentPoller : public testing::DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    database_.emplace(home_.folder());
  }

  // id → status, in id order.
  std::vector<std::string> statuses() {
    auto c = database_->open();
    auto stmt = c.prepare("SELECT id, status FROM shipments ORDER BY id");
    std::vector<std::string> out;
    while (stmt->step().value())
      out.push_back(std::to_string(std::get<std::int64_t>(stmt->column(0))) + " " +
                    std::get<std::string>(stmt->column(1)));
    return out;
  }
  void insert(const std::string& values) {
    auto c = database_->open();
    run(c,
        "INSERT INTO shipments (pharmacy_software, tracking_number, sale_transaction_id, shipment_id, status) "
        "VALUES " +
            values);
  }
  std::vector<std::string> tick(bool verbose = true) {
    testing::LogCapture capture;
    run_pioneer_tick(*app_.app, verbose);
    return testing::pioneer_log_lines(capture.text(), kPollerLogTarget);
  }

  std::optional<testing::MigratedDatabase> database_;
};

TEST_F(PioneerShipmentPoller, ClosesDeliveredShipmentsOfTheHandledAdapters) {
  insert(
      "('PioneerApi', 'T1', 'sale-1', 'ship-1', 'created'), ('Liberty', 'T2', NULL, NULL, 'created'), "
      "('Database', 'T3', NULL, NULL, 'in-transit'), ('CustomQR', 'T4', NULL, NULL, 'created'), "
      "(NULL, 'T5', NULL, NULL, 'created'), ('PioneerApi', NULL, 's', 'p', 'created'), "
      "('PioneerApi', 'T7', 's', 'p', 'created'), ('Pioneer', '', NULL, NULL, 'created'), "
      "('Pioneer', 'T9', NULL, NULL, 'created'), ('Liberty', 'T10', NULL, NULL, 'delivered')");
  for (const auto& [tracking, code] : std::vector<std::pair<std::string, int>>{
           {"T1", 3}, {"T2", 3}, {"T3", 3}, {"T4", 3}, {"T5", 3}, {"T7", 4}, {"T9", 7}})
    courier().answer("/api/Orders/" + tracking, 200, status_answer(tracking, code));
  courier().answer("/api/Orders/Signature/T1/png", 200, "data:image/png;base64,AAAA", {{"Content-Type", "text/plain"}});
  courier().answer("/api/Orders/", 404, "no order", {{"Content-Type", "text/plain"}});
  pioneer().answer(testing::kProcessPath, {.status = 200, .body = "{}"});

  EXPECT_THAT(
      tick(),
      ElementsAre("INFO Pioneer poller: tick started — found 9 active shipments to check",
                  "INFO Checking shipment 1 (tracking: T1)",
                  "INFO Pioneer poller: shipment 1 tracking T1 status_code=3 (delivered)",
                  "INFO Checking shipment 2 (tracking: T2)",
                  "INFO Pioneer poller: shipment 2 tracking T2 status_code=3 (delivered)",
                  "INFO Checking shipment 3 (tracking: T3)",
                  "INFO Pioneer poller: shipment 3 tracking T3 status_code=3 (delivered)",
                  "INFO Checking shipment 4 (tracking: T4)",
                  "INFO Pioneer poller: shipment 4 tracking T4 status_code=3 (delivered)",
                  "INFO Pioneer poller: shipment 4 is delivered but pharmacy_software=Some(\"CustomQR\") is not "
                  "handled, skipping",
                  "INFO Checking shipment 5 (tracking: T5)",
                  "INFO Pioneer poller: shipment 5 tracking T5 status_code=3 (delivered)",
                  "INFO Pioneer poller: shipment 5 is delivered but pharmacy_software=None is not handled, skipping",
                  "INFO Shipment 6 has no tracking number, skipping", "INFO Checking shipment 7 (tracking: T7)",
                  "INFO Pioneer poller: shipment 7 tracking T7 status_code=4 (canceled)",
                  "INFO Shipment 8 has no tracking number, skipping", "INFO Checking shipment 9 (tracking: T9)",
                  "INFO Pioneer poller: shipment 9 tracking T9 status_code=7 (unknown)",
                  "INFO Pioneer poller: tick complete — 3 delivered, 6 still active",
                  "INFO Successfully posted signature for order 1", "INFO Successfully marked shipment 1 as delivered",
                  "INFO Successfully marked shipment 2 as delivered",
                  "INFO Successfully marked shipment 3 as delivered"));
  EXPECT_THAT(statuses(), ElementsAre("1 delivered", "2 delivered", "3 delivered", "4 created", "5 created",
                                      "6 created", "7 created", "8 created", "9 created", "10 delivered"));

  // One post, for the PioneerRx API adapter's shipment alone.
  const auto posts = pioneer().received();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_THAT(posts[0].body, ::testing::HasSubstr(R"({"Name":"ProofOfDeliveryDocument","Value":"AAAA"})"));
  EXPECT_THAT(posts[0].body, ::testing::HasSubstr(R"({"Name":"ShipmentID","Value":"ship-1"})"));
}

TEST_F(PioneerShipmentPoller, AShipmentStaysOpenUntilPioneerAcceptsItsProofOfDelivery) {
  insert("('PioneerApi', 'T1', 'sale-1', 'ship-1', 'created'), ('Liberty', 'T2', NULL, NULL, 'created')");
  courier().answer("/api/Orders/T1", 200, status_answer("T1", 3));
  courier().answer("/api/Orders/T2", 200, status_answer("T2", 3));
  courier().answer("/api/Orders/Signature/T1/png", 200, "data:image/png;base64,AAAA", {{"Content-Type", "text/plain"}});
  pioneer().answer(testing::kProcessPath, {.status = 500, .body = "down\r\nINFO forged"});

  testing::LogCapture capture;
  run_pioneer_tick(*app_.app, true);
  const std::string text = capture.text();
  EXPECT_THAT(testing::pioneer_log_lines(text, kPollerLogTarget),
              Contains("ERROR Failed to post signature for order 1: API error: Pioneer API returned 500 Internal "
                       "Server Error: down\\r\\nINFO forged"));
  EXPECT_THAT(statuses(), ElementsAre("1 created", "2 delivered"));
  std::vector<std::string> failure;
  for (const auto& line : testing::pioneer_log_lines(text, kCourierLogTarget))
    if (line.find("[PioneerAPI]") != std::string::npos) failure.push_back(line.substr(0, line.find(": ")));
  EXPECT_THAT(failure, ElementsAreArray({"ERROR [PioneerAPI][post_signature_to_pioneer_api] Request failed",
                                         "ERROR [PioneerAPI][post_signature_to_pioneer_api] URL",
                                         "ERROR [PioneerAPI][post_signature_to_pioneer_api] Headers",
                                         "ERROR [PioneerAPI][post_signature_to_pioneer_api] Payload",
                                         "ERROR [PioneerAPI][post_signature_to_pioneer_api] Response status",
                                         "ERROR [PioneerAPI][post_signature_to_pioneer_api] Response body"}));
  EXPECT_THAT(text, ::testing::HasSubstr("[REDACTED:4 chars]"));
  EXPECT_EQ(pioneer().received().size(), 1u);

  // The next pass asks the courier again and posts again.
  pioneer().answer(testing::kProcessPath, {.status = 200, .body = "{}"});
  EXPECT_THAT(tick(), Contains("INFO Successfully marked shipment 1 as delivered"));
  EXPECT_THAT(statuses(), ElementsAre("1 delivered", "2 delivered"));
  EXPECT_EQ(pioneer().received().size(), 1u);
}

TEST_F(PioneerShipmentPoller, APassEndsEarlyWhenItCannotStart) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string line;  // the only one
  };
  for (const auto& c : std::vector<Case>{
           {"no settings object", [this] { home_.write(R"({"settings":null})"); },
            "WARN Poller tick skipped: courier settings are not configured"},
           {"a settings file that does not read", [this] { home_.write("{"); },
            "ERROR Failed to read settings: Parsing error: "},
           {"no database file", [this] { std::filesystem::remove(home_.folder() / db::local_database_file); },
            "ERROR Failed to query shipments: Database error: "},
       }) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const auto lines = tick();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith(c.line));
    save_settings(pioneer().origin());
  }
  // The read-only open never made the file.
  EXPECT_FALSE(std::filesystem::exists(home_.folder() / db::local_database_file));
  EXPECT_THAT(courier().received(), IsEmpty());
}

TEST_F(PioneerShipmentPoller, AnAnswerAboutAnotherShipmentClosesNothing) {
  insert("('Liberty', 'T1', NULL, NULL, 'created'), ('PioneerApi', 'T2', 'sale-2', 'ship-2', 'created')");
  courier().answer("/api/Orders/T1", 200, status_answer("T9", 3));
  courier().answer("/api/Orders/T2", 200, status_answer("", 3));
  const auto lines = tick();
  EXPECT_THAT(
      lines,
      Contains(R"(ERROR     Failed to check status: API error: The answer is about tracking number "T9", not "T1")"));
  EXPECT_THAT(
      lines,
      Contains(R"(ERROR     Failed to check status: API error: The answer is about tracking number "", not "T2")"));
  EXPECT_THAT(lines, Contains("INFO Pioneer poller: tick complete — 0 delivered, 2 still active"));
  EXPECT_THAT(statuses(), ElementsAre("1 created", "2 created"));
  EXPECT_THAT(pioneer().received(), IsEmpty());
}

TEST_F(PioneerShipmentPoller, WritesNothingUnlessVerbose) {
  insert("('Liberty', 'T2', NULL, NULL, 'created')");
  courier().answer("/api/Orders/T2", 200, status_answer("T2", 3));
  EXPECT_THAT(tick(false), IsEmpty());
  EXPECT_THAT(statuses(), ElementsAre("1 delivered"));
}

TEST_F(PioneerShipmentPoller, TheLoopRunsItsFirstPassOneIntervalAfterItsStart) {
  ASSERT_TRUE(poller::system_pollers().contains("PioneerApi"));
  auto state = std::make_shared<poller::PollerState>();
  testing::FakeApp loop_app({testing::FakeApp::managed(state)}, 2);
  testing::LogCapture capture;
  const auto started = std::chrono::steady_clock::now();
  loop_app.tasks.spawn("PioneerApi poll loop", [state, app = loop_app.app] {
    state->run(app, "PioneerApi", [](platform::AppHandle a, const poller::LoopControl& control) {
      run_pioneer_poll_loop(std::move(a), control, 1s);
    });
  });
  ASSERT_TRUE(capture.wait_for("tick complete"));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
  state->stop();
  const auto lines = testing::pioneer_log_lines(capture.text(), kPollerLogTarget);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "INFO Pioneer poller started. Checking every 1 seconds");
  EXPECT_EQ(lines[1], "INFO Pioneer poller: tick started — found 0 active shipments to check");
}

}  // namespace
}  // namespace ve::pioneer_api
