/*
 * Builds an order record from a delivery row, a pickup location and two defaults, then checks the
 * result, and checks how a moment is written as local time. The row comes from one helper; a test
 * changes the fields it is about and builds again, so an expectation depends on that change alone.
 * The whole record is compared once, and the later tests look at single fields.
 */
#include "src/prime_rx/record_builder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/prime_rx/local_time.hpp"

namespace ve::prime_rx {
namespace {

const settings::StoredLocation kPharmacy{"Acme Pharmacy", "1 Main St", "Suite 9", "Springfield", "IL",
                                         "62701-1234",    "Pat Doe",   "555-0100"};
const DefaultData kDefaults{"PL-3", "Same Day"};

// Filled by position, so the values must follow the member order of DeliveryRecord. It returns a
// new value, so a test can change its row without touching another's.
DeliveryRecord row() {
  return {"42", "Ann",        "Lee",      "9 Elm St", "Apt 2", "Chicago",
          "IL", "60601-0001", "555-0199", "RX1/RX2",  "2",     "back door"};
}

TEST(RecordBuilder, AnOrderFromARow) {
  db::PrimeRecord expected;
  expected.order_id = "42";
  expected.description = "The Order Contains: \nRX1\nRX2\n";
  expected.rx_list = "RX1/RX2";
  expected.comments = "back door";
  expected.reference_number = "42";
  expected.price_set_text = "Same Day";
  expected.price_set_id = "PL-3";
  // The pickup side keeps its full zip and leaves the second address line empty although kPharmacy
  // has "Suite 9"; the delivery side below keeps "Apt 2" and cuts its zip to 60601.
  expected.collection_location = {
      "Pat Doe", "Acme Pharmacy", "1 Main St", "", "Springfield", "IL", "62701-1234", "USA", "",
      "",        "555-0100",      "",          ""};
  expected.delivery_location = {"Ann Lee", "", "9 Elm St", "Apt 2",    "Chicago", "IL", "60601",
                                "USA",     "", "",         "555-0199", "",        ""};
  expected.status = db::order_status::fresh;
  expected.notes = "back door";

  // The build reads the clock itself, so two readings bracket it. The text runs from year to
  // second with fixed widths, so comparing strings compares times; equal ends are allowed because
  // all three may share a second.
  const auto before = local_date_time(std::chrono::system_clock::now());
  db::PrimeRecord built = build_prime_record(row(), kPharmacy, kDefaults);
  const auto after = local_date_time(std::chrono::system_clock::now());
  EXPECT_THAT(built.created_date, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
  EXPECT_GE(built.created_date, before);
  EXPECT_LE(built.created_date, after);
  // Taken over once checked, so the comparison below covers the remaining fields.
  expected.created_date = built.created_date;
  EXPECT_EQ(built, expected);
}

TEST(RecordBuilder, DeliveryZipIsCutToFiveCharacters) {
  // Characters are counted, not bytes: the last case keeps three two-byte letters and two digits,
  // eight bytes in UTF-8. A leading space counts too, so " 12345" loses its 5.
  const std::pair<std::string, std::string> cases[] = {
      {"12345-6789", "12345"},
      {"1234", "1234"},
      {" 12345", " 1234"},
      {"", ""},
      {"\u00c5\u00c4\u00d6123", "\u00c5\u00c4\u00d612"},
  };
  for (const auto& [zip, cut] : cases) {
    DeliveryRecord r = row();
    r.ZipCode = zip;
    EXPECT_EQ(build_prime_record(r, kPharmacy, kDefaults).delivery_location.postal_code, cut) << zip;
  }
}

TEST(RecordBuilder, DescriptionHasALinePerPiece) {
  // A slash separates pieces and empty pieces count: "RX100/" is "RX100" and an empty piece, so it
  // ends in two line breaks.
  const std::pair<std::string, std::string> cases[] = {
      {"A/B/C", "A\nB\nC\n"}, {"A//B", "A\n\nB\n"}, {"RX100/", "RX100\n\n"}, {"", "\n"}, {" A ", " A \n"},
  };
  for (const auto& [list, lines] : cases) EXPECT_EQ(order_description(list), "The Order Contains: \n" + lines) << list;
}

TEST(RecordBuilder, TextsAreCopiedUntrimmed) {
  DeliveryRecord r = row();
  r.OrderID = " 42";
  r.FirstName = "Ann";
  r.LastName = "";
  db::PrimeRecord built = build_prime_record(r, kPharmacy, kDefaults);
  EXPECT_EQ(built.order_id, " 42");
  EXPECT_EQ(built.reference_number, " 42");
  EXPECT_EQ(built.delivery_location.contact_name, "Ann ");
  r.FirstName = "";
  EXPECT_EQ(build_prime_record(r, kPharmacy, kDefaults).delivery_location.contact_name, " ");
}

TEST(LocalTime, FormsOfOneMoment) {
  // 2025-03-07 14:05:09 local time, whatever the zone.
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 125 is 2025 and 2 is March.
  tm.tm_year = 125;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 14;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  // A negative value lets mktime work out daylight saving, so the hour stays 14 in the zone of the
  // machine.
  tm.tm_isdst = -1;
  const auto t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(local_date_time(t), "2025-03-07 14:05:09");
  EXPECT_EQ(local_file_stamp(t), "2025-03-07_14-05-09");
}

}  // namespace
}  // namespace ve::prime_rx
