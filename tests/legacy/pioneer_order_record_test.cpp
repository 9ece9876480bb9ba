// One PioneerRx store line read into its record: the forms, the absent states and
// the error texts; and the dates the import writes.
#include <gtest/gtest.h>

#include "src/legacy/pioneer_order_record.hpp"
#include "src/legacy_import/entry_date.hpp"

namespace ve {
namespace {

using legacy::json_parse_legacy_pioneer_order;
using legacy::LegacyDateObject;
using legacy::LegacyPioneerOrderRecord;

// Values stand in the order of the array form. The object, the array, and the array whose date is
// itself an array, `[5]`, must all give this same record.
const LegacyPioneerOrderRecord kFull{"T1", "X1", "R1", "S1", LegacyDateObject{5}};
const LegacyPioneerOrderRecord kNone{};

struct ReadCase {
  std::string line;
  LegacyPioneerOrderRecord record;
};

// Absent and empty are kept apart: a null or missing `createdAt` leaves the member unset, while
// `{}` or a null `$$date` gives a date object without a value, and an empty tracking number is
// still a text. Key case counts, so `TrackingNumber` is skipped as unknown.
const ReadCase kReads[] = {
    {R"({"trackingNumber":"T1","salesTransactionId":"X1","salesReceipt":"R1","shipmentId":"S1","createdAt":{"$$date":5}})",
     kFull},
    {R"(["T1","X1","R1","S1",{"$$date":5}])", kFull},
    {R"( ["T1","X1","R1","S1",[5]] )", kFull},
    {"{}", kNone},
    {R"({"_id":"d1","$$deleted":true})", kNone},
    {R"({"createdAt":null})", kNone},
    {R"({"createdAt":{}})", {.created_at = LegacyDateObject{}}},
    {R"({"createdAt":{"$$date":null,"x":[1]}})", {.created_at = LegacyDateObject{}}},
    {R"({"createdAt":{"$$date":-5}})", {.created_at = LegacyDateObject{-5}}},
    {R"({"trackingNumber":""})", {.tracking_number = ""}},
    {R"({"TrackingNumber":"T9"})", kNone},
    {R"({"skip":[[[{"a":[{"b":{}}]}]]],"shipmentId":"S1"})", {.shipment_id = "S1"}},
    {R"([null,null,null,null,null])", kNone},
};

TEST(PioneerOrderRecord, Reads) {
  for (const auto& c : kReads) {
    const auto read = json_parse_legacy_pioneer_order(c.line);
    // Must be an ASSERT, since the next line looks into the record, which a failed read does not
    // have.
    ASSERT_TRUE(read) << c.line << ": " << read.error().text();
    EXPECT_EQ(*read, c.record) << c.line;
  }
}

struct FailCase {
  std::string line;
  std::string message;  // the error text up to its position
};

// An array needs exactly five elements, nulls included: four give a length error, a sixth is
// trailing characters. A key counts as given even when its first value was null, so the second
// `shipmentId` is refused. Both 5.0 and 5e0 are reported as `5.0`, and 9223372036854775808, one
// past the 64-bit maximum, is an invalid value.
const FailCase kFailures[] = {
    {"", "EOF while parsing a value"},
    {"   ", "EOF while parsing a value"},
    {"42", "invalid type: integer `42`, expected struct LegacyPioneerOrderRecord"},
    {"null", "invalid type: null, expected struct LegacyPioneerOrderRecord"},
    {R"(["T","X","R","S"])", "invalid length 4, expected struct LegacyPioneerOrderRecord with 5 elements"},
    {"[]", "invalid length 0, expected struct LegacyPioneerOrderRecord with 5 elements"},
    {R"(["T","X","R","S",null,6])", "trailing characters"},
    {R"({"shipmentId":null,"shipmentId":"S"})", "duplicate field `shipmentId`"},
    {R"({"trackingNumber":5})", "invalid type: integer `5`, expected a string"},
    {R"({"salesReceipt":{}})", "invalid type: map, expected a string"},
    {R"({"createdAt":"2023-11-14T22:13:20Z"})",
     "invalid type: string \"2023-11-14T22:13:20Z\", expected struct LegacyDateObject"},
    {R"({"createdAt":1700000000000})", "invalid type: integer `1700000000000`, expected struct LegacyDateObject"},
    {R"({"createdAt":[]})", "invalid length 0, expected struct LegacyDateObject with 1 element"},
    {R"({"createdAt":[1,2]})", "trailing characters"},
    {R"({"createdAt":{"$$date":5.0}})", "invalid type: floating point `5.0`, expected i64"},
    {R"({"createdAt":{"$$date":5e0}})", "invalid type: floating point `5.0`, expected i64"},
    {R"({"createdAt":{"$$date":9223372036854775808}})", "invalid value: integer `9223372036854775808`, expected i64"},
    {R"({"createdAt":{"$$date":"5"}})", "invalid type: string \"5\", expected i64"},
    {R"({"createdAt":{"$$date":1,"$$date":2}})", "duplicate field `$$date`"},
    {R"({"shipmentId":"S",})", "trailing comma"},
    {R"({} {})", "trailing characters"},
};

TEST(PioneerOrderRecord, Failures) {
  for (const auto& c : kFailures) {
    const auto read = json_parse_legacy_pioneer_order(c.line);
    ASSERT_FALSE(read) << c.line;
    EXPECT_EQ(read.error().message, c.message) << c.line;
    // The message is compared exactly, but of the position only the line number is fixed; the
    // column is left open, so these rows do not pin it.
    EXPECT_TRUE(read.error().text().starts_with(c.message + " at line 1 column ")) << read.error().text();
  }
}

// The fraction appears only when it is not zero, with three digits. Times before 1970 round down
// to the second: -1 becomes second -1 plus 999 milliseconds, hence 23:59:59.999 of the day before.
// Years past 9999 take a plus sign and negative ones a minus, and the rows on either side of
// 253402300800000 hold that switch in place.
TEST(PioneerEntryDate, FromMilliseconds) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1970-01-01T00:00:00+00:00"},
      {123, "1970-01-01T00:00:00.123+00:00"},
      {-1, "1969-12-31T23:59:59.999+00:00"},
      {1700000000000, "2023-11-14T22:13:20+00:00"},
      {1700000000500, "2023-11-14T22:13:20.500+00:00"},
      {-62135596800000, "0001-01-01T00:00:00+00:00"},
      {253402300799999, "9999-12-31T23:59:59.999+00:00"},
      {253402300800000, "+10000-01-01T00:00:00+00:00"},
      {-62167219200001, "-0001-12-31T23:59:59.999+00:00"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(legacy_import::rfc3339_from_millis(ms), text) << ms;
  // The ends of the 64-bit range lie some 292 million years from 1970. They must yield no text at
  // all, not a wrapped or clamped date.
  EXPECT_EQ(legacy_import::rfc3339_from_millis(INT64_MAX), std::nullopt);
  EXPECT_EQ(legacy_import::rfc3339_from_millis(INT64_MIN), std::nullopt);
}

}  // namespace
}  // namespace ve
