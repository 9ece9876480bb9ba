// One ComputerRx pass against the courier stand-in, a migrated database and real
// folders: what it does to rows and files, what the page hears, what it logs.
#include "src/computer_rx/poll_tick.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/computer_rx/order_rows.hpp"
#include "tests/computer_rx/pass_bench.hpp"
#include "tests/computer_rx/signature_fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The courier stub is one per process, while folders, database and app are made anew for each
// test. Scripted answers therefore pile up in the stub, and the tests stay apart only because each
// asks for tracking numbers of its own.
class ComputerRxTick : public ::testing::Test {
 protected:
  // The stub outlives a test, so requests noted by earlier tests are taken and dropped here.
  // NoOrderInProgressStillCleansUp expects an empty list and would fail on leftovers.
  void SetUp() override { courier.received(); }

  // Scripts a delivered answer, with the signature, for a fresh tracking number.
  std::string delivered(const std::string& name, const std::string& signature = testing::png_data_url()) {
    const std::string tracking = shared.tracking(name);
    // Code 3 is read as delivered. The answer also carries a date, which ends up in the row and in
    // the payment file.
    courier.answer("/api/Orders/" + tracking, 200, testing::status_answer(tracking, 3, testing::courier_date_today()));
    // The signature has a route of its own and comes as text, a data URL, not as raw image bytes.
    // A tracking number without this route gets a 404, which
    // AFailedSignatureDownloadDoesNotStopTheDelivery makes use of.
    courier.answer("/api/Orders/Signature/" + tracking + "/png", 200, signature, {{"Content-Type", "text/plain"}});
    return tracking;
  }
  // Scripts a status answer only, without a date or a signature, for codes that must not lead to a
  // delivery.
  std::string answering(const std::string& name, int code) {
    const std::string tracking = shared.tracking(name);
    courier.answer("/api/Orders/" + tracking, 200, testing::status_answer(tracking, code));
    return tracking;
  }
  // The price list lies in the data folder, apart from the io folder that receives the output, so
  // tests can count or check output files without meeting it.
  void lord(const std::string& text) { testing::write_text(folders.data() / "LORD.txt", text); }

  // The 7 is the age in days after which delivered orders are removed, and the last argument turns
  // logging on; NotVerboseWritesNothing passes false there.
  void run() { run_computer_rx_tick(*f.app, db, {courier.origin(), "key-1"}, folders.settings(), 7, true); }
  // Keeps the order of emission and any repeats, so ElementsAre checks the sequence and also that
  // no further event was sent.
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& [name, payload] : f.desktop.events) names.push_back(name);
    return names;
  }
  // Gives the first event of that name. A missing event yields an empty string, which equals none
  // of the expected JSON texts, so the comparison fails instead of crashing.
  std::string payload(const std::string& name) const {
    for (const auto& [n, p] : f.desktop.events)
      if (n == name) return p;
    return {};
  }

  testing::SharedCourier& shared = testing::SharedCourier::process_wide();
  testing::CourierStub& courier = shared.stub();
  testing::PassFolders folders;
  testing::MigratedDatabase database;
  // Members are built from top to bottom and destroyed in reverse: the connection must stand below
  // the database it is opened from, so that it is closed first.
  sqlite::Connection db = database.open();
  testing::FakeApp f;
};

// Three orders take three ways through one pass: code 3 goes from status 1 to 2, code 4 to -1, and
// a failed request leaves the order at 1. The failure of one must not hold up the others.
TEST_F(ComputerRxTick, DeliveredCanceledAndFailedOrdersInOnePass) {
  const std::string done = delivered("done");
  const std::string gone = answering("gone", 4);
  const std::string broken = shared.tracking("broken");
  courier.answer("/api/Orders/" + broken, 500, "down", {{"Content-Type", "text/plain"}});
  testing::insert_order(db, "T100", done, 1);
  testing::insert_order(db, "T101", gone, 1);
  testing::insert_order(db, "T102", broken, 1);
  // T099 comes first with another price, so the right amount appears only if the record is looked
  // up by ticket and not simply taken from the top.
  lord(testing::lord_record("T099", "1.00") + testing::lord_record("T100", "12.50"));

  testing::LogCapture capture;
  run();
  const std::string log = capture.text();

  // The price is written with its sign turned: 12.50 in LORD.txt becomes -12.50 here. The date
  // column has no time, unlike the stored delivery date.
  EXPECT_EQ(testing::read_text(folders.io() / "PAYMENTT100.TXT"),
            "T100\t3\tLUMO OVERNIGHT\t" + testing::us_date_today() + "\t-12.50");
  // The name ends in .bmp but the content still starts with the PNG marker: the image is decoded
  // from the data URL and not converted.
  EXPECT_TRUE(testing::is_png(testing::read_text(folders.io() / "T100.bmp")));
  // Nothing else in the pharmacy's folder: no file for the others, no temporary left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folders.io()), {}), 2);

  // Stops the test if the row is gone, since the lines below dereference it.
  const auto t100 = testing::stored_order(db, "T100");
  ASSERT_TRUE(t100);
  EXPECT_EQ(t100->status, 2);
  EXPECT_EQ(t100->delivery_date, testing::us_date_today() + " 2:05 PM");
  EXPECT_EQ(testing::stored_order(db, "T101")->status, -1);
  // The order keeps status 1, the in-progress mark, so a later pass can ask about it again.
  EXPECT_EQ(testing::stored_order(db, "T102")->status, 1);

  // The order is fixed: delivered, canceled, then the clean-up, which runs after the orders are
  // settled.
  EXPECT_THAT(event_names(), ElementsAre("computer-orders-delivered", "computer-orders-canceled",
                                         "delivered-orders-deleted-computer"));
  // The reported order is the row as the pass found it, with the stored delivery date.
  auto reported = testing::read_record(db, "T100");
  // The row is read after the pass and so holds status 2 by now. Setting it back to 1 gives what
  // the event must carry, while the delivery date stays the new one.
  reported.status = 1;
  // An ordered JSON type is needed because the payload is compared as text; a sorting one would
  // put the keys in another order and the dumps would differ.
  nlohmann::ordered_json expected = {{"orders", nlohmann::ordered_json::array()}};
  expected["orders"].push_back(reported);
  EXPECT_EQ(payload("computer-orders-delivered"), expected.dump());
  const auto orders = nlohmann::ordered_json::parse(payload("computer-orders-delivered"))["orders"];
  EXPECT_EQ(orders[0].begin().key(), "ticketNumber");
  EXPECT_EQ(orders[0]["deliveryDate"], testing::us_date_today() + " 2:05 PM");
  EXPECT_EQ(payload("computer-orders-canceled"), R"({"orderIds":["T101"]})");
  // The clean-up reports even when it removed nothing, with an empty list.
  EXPECT_EQ(payload("delivered-orders-deleted-computer"), R"({"orderIds":[]})");

  const std::string target = "[vazazovid_urirudav_uri::computer_rx::poller]";
  EXPECT_THAT(log, HasSubstr(target + "[INFO] ComputerRX poller: tick started"));
  EXPECT_THAT(log, HasSubstr(fmt::format("ComputerRX poller: checking 3 in-progress order(s): [T100 ({}), T101 ({}), "
                                         "T102 ({})]",
                                         done, gone, broken)));
  EXPECT_THAT(log, HasSubstr(fmt::format("ComputerRX poller: order T100 tracking {} status_code=3 (delivered)", done)));
  EXPECT_THAT(log, HasSubstr("fulfill_deliveries: payment export complete for ticket T100 (price: 12.50)"));
  EXPECT_THAT(log, HasSubstr("fulfill_deliveries: marked ticket T100 as delivered"));
  EXPECT_THAT(log, HasSubstr("Adding order to delivered list: " + done));
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: marked order T101 as canceled in DB"));
  EXPECT_THAT(log, HasSubstr(target + "[ERROR] ComputerRX poller: failed to get status for tracking " + broken +
                             " - API returned 500"));
  // An order whose status request failed is counted as in transit: 3 checked, less 1 delivered and
  // 1 canceled, leaves 1.
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: tick complete \u2014 1 delivered, 1 canceled, 1 still in-transit"));
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: removed 0 delivered order(s) older than 7 days"));
  EXPECT_THAT(log, HasSubstr("[vazazovid_urirudav_uri::poller::courier][INFO] Signature downloaded successfully"));
}

// With no row of status 1 the pass asks the courier nothing and skips its summary line, yet still
// removes old deliveries and reports them.
TEST_F(ComputerRxTick, NoOrderInProgressStillCleansUp) {
  testing::insert_order(db, "OLD", "t-old", 2, "1/1/2024 9:00 AM");
  // Status 0 is not in progress, so this row neither causes a request nor falls to the clean-up.
  testing::insert_order(db, "NEW", "", 0);
  testing::LogCapture capture;
  run();
  EXPECT_THAT(courier.received(), IsEmpty());
  EXPECT_THAT(event_names(), ElementsAre("delivered-orders-deleted-computer"));
  EXPECT_EQ(payload("delivered-orders-deleted-computer"), R"({"orderIds":["OLD"]})");
  EXPECT_FALSE(testing::stored_order(db, "OLD"));
  const std::string log = capture.text();
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: no in-progress orders to check, tick done"));
  EXPECT_THAT(log, Not(HasSubstr("tick complete")));
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: removed 1 delivered order(s) older than 7 days"));
}

// Four different reasons to leave an order alone: no tracking number, code 0 (pending), and two
// codes the pass does not know.
TEST_F(ComputerRxTick, OrdersThatStayInProgress) {
  const std::string pending = answering("pending", 0);
  const std::string odd = answering("odd", 7);
  // As a stored status -1 means canceled, but as a courier code it is unknown. Copying the code
  // straight into the row would cancel T4.
  const std::string negative = answering("negative", -1);
  testing::insert_order(db, "T1", "", 1);
  testing::insert_order(db, "T2", pending, 1);
  testing::insert_order(db, "T3", odd, 1);
  testing::insert_order(db, "T4", negative, 1);
  testing::LogCapture capture;
  run();
  for (const auto* ticket : {"T1", "T2", "T3", "T4"}) EXPECT_EQ(testing::stored_order(db, ticket)->status, 1);
  EXPECT_THAT(event_names(), ElementsAre("delivered-orders-deleted-computer"));
  EXPECT_TRUE(fs::is_empty(folders.io()));
  const std::string log = capture.text();
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: order T1 has no tracking number, skipping"));
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: order T2 is pending, no action taken"));
  EXPECT_THAT(log, HasSubstr(fmt::format("ComputerRX poller: order T3 tracking {} status_code=7 (unknown)", odd)));
  EXPECT_THAT(log, HasSubstr("ComputerRX poller: order T4 is unknown, no action taken"));
  // T1 counts too, although no request was made for it: the figure is what remains of the orders
  // found, not of the answers received.
  EXPECT_THAT(log, HasSubstr("tick complete \u2014 0 delivered, 0 canceled, 4 still in-transit"));
}

TEST_F(ComputerRxTick, AFailedQueryEndsThePassBeforeTheCleanUp) {
  testing::insert_order(db, "OLD", "t-old", 2, "1/1/2024 9:00 AM");
  // A null tracking number makes reading the in-progress rows fail, whereas the empty string in
  // OrdersThatStayInProgress is merely skipped.
  testing::insert_order(db, "T1", std::nullopt, 1);
  testing::LogCapture capture;
  run();
  EXPECT_THAT(f.desktop.events, IsEmpty());
  // OLD is past the age limit and would have been removed, so its presence shows that the pass
  // ended before the clean-up. The missing clean-up event says the same.
  EXPECT_TRUE(testing::stored_order(db, "OLD"));
  EXPECT_THAT(capture.text(), HasSubstr("[ERROR] ComputerRX poller: failed to query in-progress orders - "));
}

// An answer that names no order, or another one, settles none: neither the order
// asked about nor orders that have no tracking number yet.
TEST_F(ComputerRxTick, AnAnswerAboutNoOrOtherTrackingTouchesNoOrder) {
  const std::string blank = shared.tracking("blank");
  const std::string asked = shared.tracking("asked");
  // The answer says delivered but for an empty number. NEW1 and NEW2 below have just that as
  // tracking number, so an update keyed on the answered number would change them.
  courier.answer("/api/Orders/" + blank, 200, testing::status_answer("", 3, testing::courier_date_today()));
  courier.answer("/api/Orders/" + asked, 200, testing::status_answer("OTHER-1", 3, testing::courier_date_today()));
  testing::insert_order(db, "T1", blank, 1);
  testing::insert_order(db, "T2", asked, 1);
  testing::insert_order(db, "NEW1", "", 0);
  testing::insert_order(db, "NEW2", "", 0);
  lord("");
  testing::LogCapture capture;
  run();
  for (const char* ticket : {"T1", "T2"}) EXPECT_EQ(testing::stored_order(db, ticket)->status, 1) << ticket;
  EXPECT_EQ(testing::stored_order(db, "NEW1")->status, 0);
  EXPECT_EQ(testing::stored_order(db, "NEW2")->status, 0);
  EXPECT_FALSE(fs::exists(folders.io() / "PAYMENTT1.TXT"));
  EXPECT_FALSE(fs::exists(folders.io() / "PAYMENTT2.TXT"));
  EXPECT_THAT(capture.text(), HasSubstr(fmt::format("ComputerRX poller: failed to get status for tracking {} - The "
                                                    "answer is about tracking number \"\", not \"{}\"",
                                                    blank, blank)));
  EXPECT_THAT(capture.text(), HasSubstr(fmt::format("ComputerRX poller: failed to get status for tracking {} - The "
                                                    "answer is about tracking number \"OTHER-1\", not \"{}\"",
                                                    asked, asked)));
}

// Everything up to the database update succeeds here; only the change to status 2 is refused. The
// page must then hear nothing of a delivery, because the row does not show one.
TEST_F(ComputerRxTick, AnOrderThatCannotBeMarkedStaysInProgressAndUnreported) {
  const std::string tracking = delivered("stuck");
  testing::insert_order(db, "T1", tracking, 1);
  lord(testing::lord_record("T1", "5.00"));
  // The trigger fires only on an update to status 2, so the insert above is unaffected. ABORT
  // undoes the statement, and its text must turn up in the log.
  ASSERT_TRUE(
      db.execute("CREATE TRIGGER refuse AFTER UPDATE OF status ON computer WHEN NEW.status = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
  testing::LogCapture capture;
  run();
  EXPECT_EQ(testing::stored_order(db, "T1")->status, 1);
  EXPECT_THAT(event_names(), ElementsAre("delivered-orders-deleted-computer"));
  const std::string log = capture.text();
  EXPECT_THAT(log, HasSubstr("[ERROR] fulfill_deliveries: failed to mark ticket T1 as delivered: refused by test"));
  EXPECT_THAT(log, HasSubstr("[ERROR] ComputerRX poller: fulfillment failed for ticket T1: Failed to mark order as "
                             "delivered: "));
  EXPECT_THAT(log, Not(HasSubstr("marked ticket T1 as delivered")));
}

// The signature answer is scripted, so an empty io folder means that the missing price stops the
// work before the payment file and the image are written.
TEST_F(ComputerRxTick, WithoutLordFileNothingIsWrittenAndTheOrderWaits) {
  const std::string tracking = delivered("nolord");
  testing::insert_order(db, "T1", tracking, 1);
  testing::LogCapture capture;
  run();
  EXPECT_EQ(testing::stored_order(db, "T1")->status, 1);
  EXPECT_TRUE(fs::is_empty(folders.io()));
  EXPECT_THAT(event_names(), ElementsAre("delivered-orders-deleted-computer"));
  EXPECT_THAT(capture.text(), HasSubstr("ComputerRX poller: fulfillment failed for ticket T1: Failed to get payment "
                                        "amount: "));
}

TEST_F(ComputerRxTick, ATicketThatWouldLeaveTheFolderIsRefused) {
  const std::string tracking = delivered("escape");
  const std::string ticket = "..\\..\\evil";
  testing::insert_order(db, ticket, tracking, 1);
  // The price is on file for this very ticket, so the refusal comes from the name and not from a
  // failed lookup.
  lord(testing::lord_record(ticket, "1.00"));
  run();
  EXPECT_EQ(testing::stored_order(db, ticket)->status, 1);
  EXPECT_TRUE(fs::is_empty(folders.io()));
  // Counting below the common root also shows a file that landed beside the io folder instead of
  // in it.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folders.root.path()), {}), 3);  // io, data, LORD.txt
}

// The signature is optional: its 404 is logged as a warning, while the payment file and status 2
// follow as usual.
TEST_F(ComputerRxTick, AFailedSignatureDownloadDoesNotStopTheDelivery) {
  const std::string tracking = shared.tracking("nosig");
  courier.answer("/api/Orders/" + tracking, 200, testing::status_answer(tracking, 3, testing::courier_date_today()));
  testing::insert_order(db, "T1", tracking, 1);
  lord(testing::lord_record("T1", "2.00"));
  testing::LogCapture capture;
  run();
  EXPECT_EQ(testing::stored_order(db, "T1")->status, 2);
  EXPECT_TRUE(fs::exists(folders.io() / "PAYMENTT1.TXT"));
  EXPECT_FALSE(fs::exists(folders.io() / "T1.bmp"));
  EXPECT_THAT(capture.text(), HasSubstr("[WARN] ComputerRX poller: signature download failed for tracking " + tracking +
                                        " - T1: API returned 404"));
}

TEST_F(ComputerRxTick, NotVerboseWritesNothing) {
  // The null tracking number forces the query error, so the empty log shows that even errors are
  // silent without the flag.
  testing::insert_order(db, "T1", std::nullopt, 1);
  testing::LogCapture capture;
  run_computer_rx_tick(*f.app, db, {courier.origin(), "key-1"}, folders.settings(), 7, false);
  EXPECT_EQ(capture.text(), "");
}

}  // namespace
}  // namespace ve::computer_rx
