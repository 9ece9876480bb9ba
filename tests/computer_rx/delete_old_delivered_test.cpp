// The clean-up of old delivered orders on a migrated database, with "today"
// fixed by the test.
#include "src/computer_rx/delete_old_delivered.hpp"
#include "src/computer_rx/delivery_day.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/computer_rx/order_rows.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::computer_rx {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// With a limit of 7 days this puts the cutoff at 2025-03-07, the date most rows below are built
// around.
constexpr year_month_day kToday{year(2025), month(3), day(14)};

// The month comes first, with one or two digits for month and day, and blanks around the text are
// dropped. A time may follow after a space and is ignored, but letters glued to the year are
// refused. A short year is taken literally: "3/7/25" is the year 25, not 2025. Dates that don't
// exist, such as 02/30/2025, give no day.
TEST(ComputerRxCleanUp, DeliveryDatesAsTheCleanUpReadsThem) {
  struct Case {
    std::string text;
    std::optional<year_month_day> day;
  };
  const Case cases[] = {
      {"03/07/2025 2:05 PM", year_month_day{year(2025), month(3), day(7)}},
      {"3/7/2025 9:05 AM", year_month_day{year(2025), month(3), day(7)}},
      {"03/07/2025 09:05 AM", year_month_day{year(2025), month(3), day(7)}},
      {"03/07/2025", year_month_day{year(2025), month(3), day(7)}},
      {"  03/07/2025\t", year_month_day{year(2025), month(3), day(7)}},
      {"3/7/25", year_month_day{year(25), month(3), day(7)}},
      {"2025-03-07", std::nullopt},
      {"07.03.2025", std::nullopt},
      {"13/01/2025", std::nullopt},
      {"02/30/2025", std::nullopt},
      {"03/07/2025PM", std::nullopt},
      {"003/07/2025", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_delivery_day(c.text);
    EXPECT_EQ(parsed.has_value(), c.day.has_value()) << c.text;
    // Both sides must hold a day before they are compared; a mismatch in presence has already been
    // reported above.
    if (parsed && c.day) {
      EXPECT_EQ(*parsed, *c.day) << c.text;
    }
  }
}

class ComputerRxCleanUpOnDatabase : public ::testing::Test {
 protected:
  testing::MigratedDatabase database;
  // Declared after the database, so the connection closes before the database object is destroyed.
  sqlite::Connection db = database.open();
};

// The cutoff day itself is included: 03/07 goes and 03/08 stays. YEAR25 goes because the year 25
// lies far before the cutoff. Rows whose date is absent or unreadable are kept, as are old rows
// with a status other than 2.
TEST_F(ComputerRxCleanUpOnDatabase, DeletesDeliveredRowsOnOrBeforeTheCutoff) {
  testing::insert_order(db, "EXACT", "t1", 2, "03/07/2025 2:05 PM");  // 7 days before today
  testing::insert_order(db, "NEWER", "t2", 2, "03/08/2025 2:05 PM");
  testing::insert_order(db, "OLDER", "t3", 2, "1/1/2024");
  testing::insert_order(db, "YEAR25", "t4", 2, "3/7/25");
  testing::insert_order(db, "NODATE", "t5", 2, "");
  testing::insert_order(db, "NULLDATE", "t6", 2, std::nullopt);
  testing::insert_order(db, "BLANKS", "t7", 2, "   ");
  testing::insert_order(db, "WRONGFORM", "t8", 2, "2025-03-01");
  testing::insert_order(db, "INPROGRESS", "t9", 1, "1/1/2024");
  testing::insert_order(db, "CANCELED", "t10", -1, "1/1/2024");

  testing::LogCapture capture;
  auto deleted = delete_old_delivered(db, 7, true, kToday);
  // Stops on failure, since the list can't be read from a result that holds an error.
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_THAT(*deleted, ElementsAre("EXACT", "OLDER", "YEAR25"));
  for (const auto* gone : {"EXACT", "OLDER", "YEAR25"}) EXPECT_FALSE(testing::stored_order(db, gone)) << gone;
  for (const auto* kept : {"NEWER", "NODATE", "NULLDATE", "BLANKS", "WRONGFORM", "INPROGRESS", "CANCELED"})
    EXPECT_TRUE(testing::stored_order(db, kept)) << kept;

  const std::string log = capture.text();
  const std::string target = "[vazazovid_urirudav_uri::computer_rx::database]";
  EXPECT_THAT(
      log, HasSubstr(target + "[INFO] delete_old_delivered: START | scanning for delivered orders older than 7 days"));
  // Eight rows have status 2, but the ones with an empty or null date are not fetched. The six
  // left are EXACT, NEWER, OLDER, YEAR25, BLANKS and WRONGFORM.
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: fetched 6 status=2 row(s) from DB to evaluate"));
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: cutoff date is 2025-03-07"));
  // The row is logged with the date part alone; the stored "2:05 PM" is gone by then.
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: row id=EXACT | delivery_date=03/07/2025 | parsed=2025-03-07 | "
                             "cutoff=2025-03-07 | should_delete=true"));
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: row id=NEWER | delivery_date=03/08/2025 | parsed=2025-03-08 | "
                             "cutoff=2025-03-07 | should_delete=false"));
  // Three blanks are not an empty date, so the row is fetched, but trimming leaves nothing to
  // parse and raw is shown as ''. The reason after "error=" is left open here.
  EXPECT_THAT(
      log,
      HasSubstr(target + "[WARN] delete_old_delivered: failed to parse delivery_date for id=BLANKS | raw='' | error="));
  EXPECT_THAT(
      log,
      HasSubstr("delete_old_delivered: failed to parse delivery_date for id=WRONGFORM | raw='2025-03-01' | error="));
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: 3 order(s) qualify for deletion: [EXACT, OLDER, YEAR25]"));
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: successfully deleted 3 order(s) | ids=[EXACT, OLDER, YEAR25]"));
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: END"));
}

// A limit of zero makes today the cutoff, and as that day is included, today's delivery goes while
// tomorrow's stays.
TEST_F(ComputerRxCleanUpOnDatabase, ZeroDaysDeletesTodaysDeliveries) {
  testing::insert_order(db, "TODAY", "t1", 2, "03/14/2025 9:00 AM");
  testing::insert_order(db, "TOMORROW", "t2", 2, "03/15/2025 9:00 AM");
  EXPECT_THAT(delete_old_delivered(db, 0, false, kToday).value(), ElementsAre("TODAY"));
}

// An empty table is a success with an empty list. The cutoff is still worked out and logged before
// the early return.
TEST_F(ComputerRxCleanUpOnDatabase, NothingToDeleteReturnsEarly) {
  testing::LogCapture capture;
  EXPECT_THAT(delete_old_delivered(db, 7, true, kToday).value(), IsEmpty());
  const std::string log = capture.text();
  EXPECT_THAT(log, HasSubstr("fetched 0 status=2 row(s)"));
  EXPECT_THAT(log, HasSubstr("cutoff date is 2025-03-07"));
  EXPECT_THAT(log, HasSubstr("delete_old_delivered: no orders qualify for deletion, returning early"));
}

// Quotes, backslashes and commas are ordinary characters in a ticket. "T,2" has to be deleted as
// one ticket, not split into "T" and "2".
TEST_F(ComputerRxCleanUpOnDatabase, TicketsNeedNoEscapingHelpAndQuotesSurvive) {
  testing::insert_order(db, "T\"1\\x", "t1", 2, "1/1/2024");
  testing::insert_order(db, "T,2", "t2", 2, "1/1/2024");
  EXPECT_THAT(delete_old_delivered(db, 7, false, kToday).value(), ElementsAre("T\"1\\x", "T,2"));
  EXPECT_FALSE(testing::stored_order(db, "T\"1\\x"));
  EXPECT_FALSE(testing::stored_order(db, "T,2"));
}

TEST_F(ComputerRxCleanUpOnDatabase, FailuresAreErrorsNotCrashes) {
  testing::insert_order(db, "T1", "t1", 2, "1/1/2024");
  // A cutoff outside the calendar.
  EXPECT_FALSE(delete_old_delivered(db, std::numeric_limits<std::int64_t>::max(), false, kToday));
  EXPECT_FALSE(delete_old_delivered(db, std::numeric_limits<std::int64_t>::min(), false, kToday));
  EXPECT_TRUE(testing::stored_order(db, "T1"));
  // A delivered row without a ticket cannot be read as one.
  testing::insert_order(db, std::nullopt, "t2", 2, "1/1/2024");
  // T1 qualifies by itself, yet it stays: the row that can't be read fails the whole call, so
  // there is no partial deletion.
  EXPECT_FALSE(delete_old_delivered(db, 7, false, kToday));
  EXPECT_TRUE(testing::stored_order(db, "T1"));
}

// The event goes out even when nothing was deleted, with [] instead of null or a missing key, so a
// listener can treat both cases alike.
TEST(ComputerRxCleanUpEvent, SentWithTheListEmptyOrNot) {
  testing::FakeApp f;
  emit_delivered_orders_deleted_computer(*f.app, {});
  emit_delivered_orders_deleted_computer(*f.app, {"T1", "T2"});
  EXPECT_THAT(
      f.desktop.events,
      ElementsAre(
          std::pair<std::string, std::string>{"delivered-orders-deleted-computer", R"({"orderIds":[]})"},
          std::pair<std::string, std::string>{"delivered-orders-deleted-computer", R"({"orderIds":["T1","T2"]})"}));
}

}  // namespace
}  // namespace ve::computer_rx
