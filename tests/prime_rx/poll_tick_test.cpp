// A PrimeRx pass against the loopback courier and a real migrated database file.
#include "src/prime_rx/poll_tick.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "src/db/order_payloads.hpp"
#include "tests/prime_rx/poll_bench.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve::prime_rx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Pair;

// The form of the current time used when the courier gives no usable date: UTC with an explicit
// offset, and a fraction of none, three, six or nine digits. MatchesRegex must match the whole
// string, so trailing text fails it. The counts and groups need the POSIX engine of GoogleTest;
// its simple one does not know them.
constexpr const char* kFallbackDate =
    "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{3}|\\.[0-9]{6}|\\.[0-9]{9})?\\+00:00";

// The courier is shared by the whole suite while each test gets its own bench, with its own
// database, export folder and events. Answers are scripted by tracking number, so a new test
// should use numbers no other test uses, above all where it counts on a 404.
class PollTick : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { courier = new testing::SharedCourier; }
  static void TearDownTestSuite() { delete courier; }
  void SetUp() override { bench.write_settings(courier->stub().origin()); }

  // Runs one pass synchronously on a fresh connection, so when it returns the rows, the file and
  // the events can be checked. The days are how long delivered orders are kept.
  void tick(std::int64_t days = 7) {
    auto pool = bench.database().open();
    run_prime_rx_tick(bench.app(), pool, {courier->stub().origin(), "key-1"}, bench.export_folder(), days);
  }
  // The payload the page must get for these orders, as they now stand in the table.
  std::string delivered_payload(const std::string& where) {
    // Reads the rows back through the same decoder and payload type, so call it only after the
    // pass, when status and date are stored. The ordered JSON keeps the field order, which matters
    // because events are compared as text.
    auto db = bench.database().open();
    auto statement = db.prepare("SELECT * FROM prime WHERE " + where + " ORDER BY id");
    db::DeliveredOrdersPayload<db::PrimeRecord> payload;
    while (statement->step().value()) payload.orders.push_back(db::decode_prime_record(*statement).value());
    return nlohmann::ordered_json(payload).dump();
  }
  std::vector<std::string> event_names() {
    std::vector<std::string> names;
    for (const auto& [name, payload] : bench.events()) names.push_back(name);
    return names;
  }

  static testing::SharedCourier* courier;
  testing::PollBench bench;
};

testing::SharedCourier* PollTick::courier = nullptr;

TEST_F(PollTick, EachOrderEndsInTheStatusItsCourierAnswerCalledFor) {
  // Expected is the date of the second update: its description says more than the bare word yet
  // counts as a delivery, and the later 16:00 one does not replace it.
  courier->answer("TRK-D1", 3,
                  {{testing::today_at("09:00:00"), "Out for delivery"},
                   {testing::today_at("15:20:11.25"), "Delivered to front desk"},
                   {testing::today_at("16:00:00"), "DELIVERED"}});
  // Status 3 without an update that tells of a delivery: the order is still delivered, dated with
  // the current time.
  courier->answer("TRK-D2", 3, {{testing::today_at("09:00:00"), "In transit"}});
  courier->answer("TRK-C", 4);
  courier->answer("TRK-T", 1);
  courier->answer("TRK-7", 7);
  // TRK-F has no script: the courier answers 404.
  for (auto [id, tracking] : std::vector<std::pair<std::string, std::string>>{{"A1", "TRK-D1"},
                                                                              {"A2", "TRK-D2"},
                                                                              {"A3", "TRK-C"},
                                                                              {"A4", "TRK-T"},
                                                                              {"A5", "TRK-F"},
                                                                              {"A6", ""},
                                                                              {"A7", "TRK-7"}})
    bench.seed(id, tracking, 1);
  // OLD and KEPT lie on either side of the seven days at whatever hour the test runs: 10:00 eight
  // days ago is always more than 7 × 24 hours back, 23:59:59 seven days ago never is.
  bench.seed("OLD", "TRK-O", 2, "date('now', '-8 days') || 'T10:00:00'");
  bench.seed("KEPT", "TRK-K", 2, "date('now', '-7 days') || 'T23:59:59'");
  bench.seed("NEW", "TRK-N", 0);
  testing::LogCapture log;

  tick();

  auto rows = bench.rows();
  EXPECT_EQ(rows.count("OLD"), 0u);
  EXPECT_EQ(rows["A1"], std::make_pair(2, testing::today_at("15:20:11.25")));
  EXPECT_EQ(rows["A2"].first, 2);
  EXPECT_THAT(rows["A2"].second, MatchesRegex(kFallbackDate));
  EXPECT_EQ(rows["A3"].first, -1);
  // In transit, failed request, no tracking number and unknown code all leave the order in
  // progress for a later pass. A5 failing does not keep A6 and A7 from being handled.
  for (const char* id : {"A4", "A5", "A6", "A7"}) EXPECT_EQ(rows[id].first, 1) << id;
  EXPECT_EQ(rows["KEPT"].first, 2);
  EXPECT_EQ(rows["NEW"].first, 0);

  // The fallback time cannot be known beforehand, so A2's line is built from its row; this also
  // shows that file and table hold the same date.
  EXPECT_EQ(testing::read_text(bench.export_file()),
            "A1,TRK-D1," + testing::today_at("15:20:11.25") + "\nA2,TRK-D2," + rows["A2"].second + "\n");

  // One event per outcome, not per order: A1 and A2 share the first. The clean-up reports last,
  // after the deliveries and cancellations.
  EXPECT_THAT(bench.events(), ElementsAre(Pair("prime-orders-delivered", delivered_payload("order_id IN ('A1', 'A2')")),
                                          Pair("prime-orders-canceled", R"({"orderIds":["A3"]})"),
                                          Pair("delivered-orders-deleted-prime", R"({"orderIds":["OLD"]})")));

  // The tally adds up to the seven orders checked: 2 delivered, 1 canceled, and A4 to A7 as the 4
  // still in transit, which therefore includes the failed and skipped ones.
  const auto lines = log.text();
  for (const char* line : {
           "PrimeRX poller: checking 7 in-progress order(s): [A1 (TRK-D1), A2 (TRK-D2), A3 (TRK-C), A4 (TRK-T), "
           "A5 (TRK-F), A6 (), A7 (TRK-7)]",
           "(source: status update)",
           "PrimeRX poller: order A2 delivery date: ",
           "(source: current time (fallback))",
           "PrimeRX poller: marked order A1 as delivered in DB",
           "PrimeRX poller: successfully wrote order A2 to export.csv",
           "PrimeRX poller: marked order A3 as canceled in DB",
           "PrimeRX poller: order A4 is in-transit, no action taken",
           "PrimeRX poller: failed to get status for tracking TRK-F - API error: ",
           "PrimeRX poller: order A6 has no tracking number, skipping",
           "PrimeRX poller: order A7 tracking TRK-7 status_code=7 (unknown)",
           "PrimeRX poller: tick complete \u2014 2 delivered, 1 canceled, 4 still in-transit",
           "PrimeRX poller: removed 1 delivered order(s) older than 7 days",
       })
    EXPECT_THAT(lines, HasSubstr(line));
}

TEST_F(PollTick, APassWithNothingInProgressStillCleansUpAndSaysSo) {
  bench.seed("DONE", "TRK-1", 2, "date('now') || 'T08:00:00'");
  testing::LogCapture log;
  tick();
  // The clean-up event goes out even with nothing removed, with an empty list.
  EXPECT_THAT(bench.events(), ElementsAre(Pair("delivered-orders-deleted-prime", R"({"orderIds":[]})")));
  EXPECT_EQ(bench.rows().count("DONE"), 1u);
  // The file is created only when there is a line to write.
  EXPECT_FALSE(std::filesystem::exists(bench.export_file()));
  const auto lines = log.text();
  EXPECT_THAT(lines, HasSubstr("PrimeRX poller: no in-progress orders to check, tick done"));
  EXPECT_THAT(lines, HasSubstr("PrimeRX poller: removed 0 delivered order(s) older than 7 days"));
}

TEST_F(PollTick, NothingIsLoggedWhenThePharmacyIsNotVerbose) {
  auto settings = testing::front_end_settings("PrimeRX");
  // An empty pass with this flag on logs that there was nothing to check and how many orders it
  // removed; with it off neither line may appear.
  settings["settings"]["pharmacy"]["settings"]["verboseLogging"] = false;
  testing::write_text(bench.data_folder() / "settings.json", settings.dump());
  bench.database();
  testing::LogCapture log;
  tick();
  EXPECT_THAT(log.text(), ::testing::Not(HasSubstr("PrimeRX")));
}

// An order whose line could not be written is not delivered yet: it stays in
// progress, the page is not told, and a later pass writes its line once.
TEST_F(PollTick, AFailedExportLeavesTheOrderInProgressUntilALaterPassWritesItOnce) {
  courier->answer("TRK-X", 3, {{testing::today_at("11:00:00"), "Delivered"}});
  bench.seed("X1", "TRK-X", 1);
  // Creating a file needs write permission on its folder, so without it export.csv cannot come
  // into being, while the folder can still be listed and entered.
  std::filesystem::permissions(bench.export_folder(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  testing::LogCapture log;

  // A superuser is not held back by permission bits, so the pass has to run without those
  // privileges or the export would succeed when the tests run as root.
  testing::without_file_privileges([&] {
    tick();
    return 0;
  });
  // The failed write leaves no trace of the delivery in the row: the status is still 1 and the
  // date still empty.
  EXPECT_EQ(bench.rows()["X1"], std::make_pair(1, std::string()));
  EXPECT_FALSE(std::filesystem::exists(bench.export_file()));
  EXPECT_THAT(event_names(), ElementsAre("delivered-orders-deleted-prime"));
  EXPECT_TRUE(
      log.wait_for("PrimeRX poller: failed to write order X1 to export.csv - Failed to open export.csv: "
                   "Permission denied (os error 13)"));

  std::filesystem::permissions(bench.export_folder(), std::filesystem::perms::owner_all);
  // The first of these passes delivers the order; the second finds it at status 2 and must not
  // write its line again.
  tick();
  tick();
  EXPECT_EQ(bench.rows()["X1"], std::make_pair(2, testing::today_at("11:00:00")));
  EXPECT_EQ(testing::read_text(bench.export_file()), "X1,TRK-X," + testing::today_at("11:00:00") + "\n");
  // Events pile up over the three passes: the failed one gives only the clean-up, the next the
  // delivery and the clean-up, the last the clean-up again.
  EXPECT_THAT(event_names(), ElementsAre("delivered-orders-deleted-prime", "prime-orders-delivered",
                                         "delivered-orders-deleted-prime", "delivered-orders-deleted-prime"));
}

// A line export.csv can never take is refused before anything changes, and the
// page hears of it at every pass that meets it, beside the orders that went through.
TEST_F(PollTick, AnOrderExportCsvCanNeverTakeStaysInProgressAndThePageHearsWhy) {
  courier->answer("TRK-LB", 3, {{testing::today_at("11:00:00"), "Delivered"}});
  courier->answer("TRK-OK", 3, {{testing::today_at("11:30:00"), "Delivered"}});
  // The id holds a real line break, which would split its record into two lines of the file.
  bench.seed("X\nY", "TRK-LB", 1);
  bench.seed("OK1", "TRK-OK", 1);
  testing::LogCapture log;

  // The second pass meets only the refused order, since OK1 is already delivered: the refusal is
  // told twice, the delivery once.
  tick();
  tick();

  EXPECT_EQ(bench.rows()["X\nY"], std::make_pair(1, std::string()));
  EXPECT_EQ(testing::read_text(bench.export_file()), "OK1,TRK-OK," + testing::today_at("11:30:00") + "\n");
  // In this raw string the \n is two characters, the JSON escape, whereas the ids used to seed and
  // look up the row hold the line break itself.
  const std::string refused = R"({"orders":[{"orderId":"X\nY","reason":"the order id holds a line break"}]})";
  EXPECT_THAT(bench.events(), ElementsAre(Pair("prime-orders-delivered", delivered_payload("order_id = 'OK1'")),
                                          Pair("prime-orders-export-refused", refused),
                                          Pair("delivered-orders-deleted-prime", R"({"orderIds":[]})"),
                                          Pair("prime-orders-export-refused", refused),
                                          Pair("delivered-orders-deleted-prime", R"({"orderIds":[]})")));
  EXPECT_THAT(log.text(), HasSubstr(" to export.csv - Failed to write to export.csv: the order id holds a line break"));
}

// A delivery the database cannot take (another connection holds the write lock past
// the busy wait) writes no line, so the retry that follows writes it only once.
TEST_F(PollTick, ADeliveryTheDatabaseCannotTakeWritesNoLineUntilTheRetryWritesItOnce) {
  courier->answer("TRK-Y", 3, {{testing::today_at("12:00:00"), "Delivered"}});
  bench.seed("Y1", "TRK-Y", 1);
  // A line from before shows that a failed delivery leaves the file as it was and that the retry
  // appends instead of rewriting.
  testing::write_text(bench.export_file(), "EARLIER,TRK-E,2025-03-01T10:00:00\n");
  testing::LogCapture log;
  {
    // The transaction must stay open for the whole pass; the end of this block gives the lock
    // back, and only then can the next pass store the delivery.
    auto writer = bench.database().open();
    auto held = sqlite::Transaction::begin(writer);
    ASSERT_TRUE(held);
    tick();
  }
  EXPECT_TRUE(log.wait_for("PrimeRX poller: failed to mark order Y1 as delivered - database is locked"));
  EXPECT_EQ(bench.rows()["Y1"].first, 1);
  EXPECT_EQ(testing::read_text(bench.export_file()), "EARLIER,TRK-E,2025-03-01T10:00:00\n");

  tick();
  EXPECT_EQ(bench.rows()["Y1"].first, 2);
  EXPECT_EQ(testing::read_text(bench.export_file()),
            "EARLIER,TRK-E,2025-03-01T10:00:00\nY1,TRK-Y," + testing::today_at("12:00:00") + "\n");
}

// A stop between a delivery's line and its status change: the pass that follows
// finds out from the file's end whether the line got there, so the order ends
// delivered with exactly one whole line, whether or not the courier is asked again.
TEST_F(PollTick, ADeliveryAStopLeftHalfDoneEndsWithExactlyOneWholeLine) {
  const std::string earlier = "EARLIER,TRK-E,2025-03-01T10:00:00\n";
  const std::string date = testing::today_at("13:00:00");
  struct Case {
    const char* name;
    std::size_t written;  // bytes of the line in the file; npos for all of them
    bool courier_answers;
  };
  const Case cases[] = {
      {"stopped before the line", 0, true},
      {"stopped in the middle of the line", 12, true},
      {"stopped after the line", std::string::npos, false},
  };
  for (const auto& c : cases) {
    testing::PollBench stop;
    stop.write_settings(courier->stub().origin());
    // The number must be one that earlier rounds have not scripted, or the courier would answer in
    // the last case too.
    const std::string tracking = courier->tracking("S");
    // In the last case the courier knows nothing of the order, so the delivery can be finished
    // only from the stored record and the line already in the file.
    if (c.courier_answers) courier->answer(tracking, 3, {{date, "Delivered"}});
    stop.seed("S1", tracking, 1);
    const std::string line = "S1," + tracking + "," + date + "\n";
    auto pool = stop.database().open();
    // Stands for what a pass stores before it touches the file: the order, its date, the file and
    // the exact line. With the line stored, the next pass can compare it with the end of the file.
    auto in_hand = pool.prepare("INSERT INTO prime_exports VALUES ('S1', ?, ?, ?)").value();
    ASSERT_TRUE(in_hand.bind(1, date) && in_hand.bind(2, stop.export_file().string()) && in_hand.bind(3, line) &&
                in_hand.step());
    // With 12 the file ends inside the line, without a line break: "S1," and the first nine
    // characters of the tracking number. The pass must complete that piece, not append a second
    // line after it. npos takes the whole line.
    testing::write_text(stop.export_file(), earlier + line.substr(0, c.written));

    run_prime_rx_tick(stop.app(), pool, {courier->stub().origin(), "key-1"}, stop.export_folder(), 7);

    EXPECT_EQ(stop.rows()["S1"], std::make_pair(2, date)) << c.name;
    EXPECT_EQ(testing::read_text(stop.export_file()), earlier + line) << c.name;
    // The record goes once the delivery is settled, so later passes have nothing left to settle.
    EXPECT_FALSE(pool.prepare("SELECT * FROM prime_exports")->step().value()) << c.name;
    ASSERT_FALSE(stop.events().empty()) << c.name;
    // A delivery finished after a stop is told to the page like one made in a single pass.
    EXPECT_EQ(stop.events().front().first, "prime-orders-delivered") << c.name;
  }
}

// An answer is taken only for the order it names, and a delivery date only when
// it reads as one: otherwise a made-up date could add a line of its own to export.csv.
TEST_F(PollTick, OnlyAnAnswerAboutTheOrderAndADateThatIsADateAreTaken) {
  // Both codes that would change an order are tried, 3 for delivered and 4 for canceled, each in
  // an answer that names another tracking number than the one asked for.
  for (auto [asked, code] : std::vector<std::pair<std::string, int>>{{"TRK-ASK3", 3}, {"TRK-ASK4", 4}}) {
    nlohmann::json body{{"ID", "c-9"},
                        {"TrackingNumber", "TRK-OTHER"},
                        {"StatusCode", code},
                        {"VpodDownload", nullptr},
                        {"StatusUpdates", nlohmann::json::array()}};
    body["StatusUpdates"].push_back({{"Date", testing::today_at("10:00:00")},
                                     {"Description", "Delivered"},
                                     {"Exception", false},
                                     {"LocalTime", "10:00"}});
    courier->stub().answer("/api/Orders/" + asked, 200, body.dump());
  }
  // Written as it stands, this date would end Q3's line after 2025-01-01T00:00:00 and add a whole
  // line for an order Q9 that no row holds.
  const std::string forged = "2025-01-01T00:00:00\nQ9,TRK-Q9,2025-01-01T00:00:00";
  courier->answer("TRK-NODATE", 3, {{forged, "Delivered"}});
  courier->answer("TRK-WORDS", 3, {{"yesterday", "Delivered"}});
  bench.seed("Q1", "TRK-ASK3", 1);
  bench.seed("Q2", "TRK-ASK4", 1);
  bench.seed("Q3", "TRK-NODATE", 1);
  bench.seed("Q4", "TRK-WORDS", 1);
  testing::LogCapture log;

  tick();

  auto rows = bench.rows();
  EXPECT_EQ(rows["Q1"].first, 1);
  EXPECT_EQ(rows["Q2"].first, 1);
  // Only the date is refused, not the delivery: the courier's status still counts, and the current
  // time takes the date's place.
  for (const char* id : {"Q3", "Q4"}) {
    EXPECT_EQ(rows[id].first, 2) << id;
    EXPECT_THAT(rows[id].second, MatchesRegex(kFallbackDate)) << id;
  }
  EXPECT_EQ(testing::read_text(bench.export_file()),
            "Q3,TRK-NODATE," + rows["Q3"].second + "\nQ4,TRK-WORDS," + rows["Q4"].second + "\n");
  // No cancellation event, because the answer with code 4 was not taken for Q2.
  EXPECT_THAT(event_names(), ElementsAre("prime-orders-delivered", "delivered-orders-deleted-prime"));
  const auto lines = log.text();
  for (const char* tracking : {"TRK-ASK3", "TRK-ASK4"})
    EXPECT_THAT(lines, HasSubstr(fmt::format("PrimeRX poller: failed to get status for tracking {} - API error: The "
                                             "answer is about tracking number \"TRK-OTHER\", not \"{}\"",
                                             tracking, tracking)));
  // The line break is expected as a backslash and an n, so a value from the courier cannot start a
  // log line of its own.
  EXPECT_THAT(lines, HasSubstr("[WARN] PrimeRX poller: order Q3 delivery date \"2025-01-01T00:00:00\\nQ9,TRK-Q9,"
                               "2025-01-01T00:00:00\" from the courier is not a date\n"));
  EXPECT_THAT(
      lines, HasSubstr("[WARN] PrimeRX poller: order Q4 delivery date \"yesterday\" from the courier is not a date\n"));
}

TEST_F(PollTick, AFailedQueryEndsThePassBeforeTheCleanUp) {
  bench.database().open().execute("DROP TABLE prime").value();
  testing::LogCapture log;
  tick();
  // Otherwise each pass reports its clean-up, even an empty one, so no event at all shows that the
  // pass ended at the query.
  EXPECT_TRUE(bench.events().empty());
  EXPECT_THAT(log.text(), HasSubstr("PrimeRX poller: failed to query in-progress orders - no such table: prime"));
}

}  // namespace
}  // namespace ve::prime_rx
