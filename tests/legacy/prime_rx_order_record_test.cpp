/*
 * Holds the PrimeRx order reader to a table that ties each key to its kind of value and its record
 * member. The shared checks build their lines from that table, so its order and its keys are
 * themselves part of what is tested. A second list gives whole lines with their exact outcome,
 * covering number limits, the array form and what may stand around a record. The last test goes
 * below the line parser and works on a json::Reader directly, to settle which function consumes
 * the closing bracket and who judges the text after it.
 */
#include "src/legacy/prime_rx_order_record.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/legacy/order_record_checks.hpp"

namespace ve::legacy {
namespace {

using Record = LegacyPrimeRXOrderRecord;
using testing::Kind;
using testing::outcome;

// Turns a pointer to member into a plain function, so that texts, flags and the whole number fit
// one table column. The overload of as_json is picked by the member's type, which makes a flag
// come out as `true` and not as 1.
template <auto Member>
std::string member(const Record& r) {
  return testing::as_json(r.*Member);
}

// The key table as the store writes it, in declaration order.
const std::vector<testing::KeyRow<Record>>& key_table() {
  // Row order matters: the array check sends row i as element i, so a row moved here without
  // moving the field in the reader fails. Sample values come from the index as well; `Status` is
  // row 38 and is sent as -39, `OrderId` is row 0 and is sent as "v0". The table is built once, on
  // the first call.
  static const std::vector<testing::KeyRow<Record>> rows = {
      {"OrderId", Kind::text, member<&Record::order_id>},
      {"Description", Kind::text, member<&Record::description>},
      {"RxList", Kind::text, member<&Record::rx_list>},
      {"ReferenceNumber", Kind::text, member<&Record::reference_number>},
      {"PriceSetText", Kind::text, member<&Record::price_set_text>},
      {"PriceSetId", Kind::text, member<&Record::price_set_id>},
      {"Refrigerated", Kind::flag, member<&Record::refrigerated>},
      {"DeclaredValue", Kind::text, member<&Record::declared_value>},
      {"CollectionLocationContactName", Kind::text, member<&Record::collection_location_contact_name>},
      {"CollectionLocationCompanyName", Kind::text, member<&Record::collection_location_company_name>},
      {"CollectionLocationAddressLine1", Kind::text, member<&Record::collection_location_address_line_1>},
      {"CollectionLocationAddressLine2", Kind::text, member<&Record::collection_location_address_line_2>},
      {"CollectionLocationCity", Kind::text, member<&Record::collection_location_city>},
      {"CollectionLocationState", Kind::text, member<&Record::collection_location_state>},
      {"CollectionLocationPostalCode", Kind::text, member<&Record::collection_location_postal_code>},
      {"CollectionLocationCountry", Kind::text, member<&Record::collection_location_country>},
      {"CollectionLocationComments", Kind::text, member<&Record::collection_location_comments>},
      {"CollectionLocationEmail", Kind::text, member<&Record::collection_location_email>},
      {"CollectionLocationPhone", Kind::text, member<&Record::collection_location_phone>},
      {"CollectionLocationCategory", Kind::text, member<&Record::collection_location_category>},
      {"CollectionLocationLatitudeLongitude", Kind::text, member<&Record::collection_location_latitude_longitude>},
      {"DeliveryLocationContactName", Kind::text, member<&Record::delivery_location_contact_name>},
      {"DeliveryLocationCompanyName", Kind::text, member<&Record::delivery_location_company_name>},
      {"DeliveryLocationAddressLine1", Kind::text, member<&Record::delivery_location_address_line_1>},
      {"DeliveryLocationAddressLine2", Kind::text, member<&Record::delivery_location_address_line_2>},
      {"DeliveryLocationCity", Kind::text, member<&Record::delivery_location_city>},
      {"DeliveryLocationState", Kind::text, member<&Record::delivery_location_state>},
      {"DeliveryLocationPostalCode", Kind::text, member<&Record::delivery_location_postal_code>},
      {"DeliveryLocationCountry", Kind::text, member<&Record::delivery_location_country>},
      {"DeliveryLocationComments", Kind::text, member<&Record::delivery_location_comments>},
      {"DeliveryLocationEmail", Kind::text, member<&Record::delivery_location_email>},
      {"DeliveryLocationPhone", Kind::text, member<&Record::delivery_location_phone>},
      {"DeliveryLocationCategory", Kind::text, member<&Record::delivery_location_category>},
      {"DeliveryLocationLatitudeLongitude", Kind::text, member<&Record::delivery_location_latitude_longitude>},
      {"CollectionSignatureRequired", Kind::flag, member<&Record::collection_signature_required>},
      {"DeliverySignatureRequired", Kind::flag, member<&Record::delivery_signature_required>},
      {"SuppressUserNotification", Kind::text, member<&Record::suppress_user_notification>},
      {"TrackingNumber", Kind::text, member<&Record::tracking_number>},
      {"Status", Kind::whole, member<&Record::status>},
      {"CreatedDate", Kind::text, member<&Record::created_date>},
      {"DeliveryDate", Kind::text, member<&Record::delivery_date>},
      {"ZipServiceArea", Kind::flag, member<&Record::zip_service_area>},
      {"comments", Kind::text, member<&Record::comments>},
      {"Notes", Kind::text, member<&Record::notes>},
      {"_id", Kind::text, member<&Record::document_id>},
  };
  return rows;
}

TEST(LegacyPrimeRxOrderRecord, EveryKeyFeedsItsOwnFieldInObjectAndArrayForm) {
  // The checks loop over the rows they are given, so a row lost from the table would simply go
  // untested. The fixed count catches that, and has to change together with the table.
  ASSERT_EQ(key_table().size(), 45u);
  testing::expect_each_key_feeds_its_member(key_table(), &json_parse_legacy_prime_rx_order);
  testing::expect_array_form_in_table_order(key_table(), &json_parse_legacy_prime_rx_order);
  // Near misses are built from each key, such as `orderId` for `OrderId`, and may match only a key
  // they spell exactly. `_id` starts with a character that has no other case, so its flipped form
  // is `_id` again and finds its own row, which the check allows.
  testing::expect_keys_matched_exactly(key_table(), &match_legacy_prime_rx_field);
}

TEST(LegacyPrimeRxOrderRecord, EachFieldRefusesOtherKindsAndRepeats) {
  testing::expect_other_kinds_refused(key_table(), &json_parse_legacy_prime_rx_order, "i32");
  // The expected column is the closing quote of the second key. For `Status` the first part,
  // `{"Status":-39,`, is 14 bytes and the quoted key 8, which gives 22.
  testing::expect_repeated_keys_refused(key_table(), &json_parse_legacy_prime_rx_order);
}

// An array may stop early here, and even `[]` gives a record of defaults, but a null element is
// refused like any other wrong kind. The seventh element is the first flag, so the string "true"
// in that place fails at column 31: one bracket, six elements of four bytes with their commas,
// then six bytes of its own.
TEST(LegacyPrimeRxOrderRecord, LinesOfThisStore) {
  struct Case {
    std::string line;
    std::string expected;                 // "ok" or the error's text
    // Runs on a default record and only for lines that read well, so rows that expect an error
    // pass `none`.
    std::function<void(Record&)> fields;  // what differs from the defaults
  };
  const auto none = [](Record&) {};
  // The list is a temporary that the loop keeps alive until it ends. The `Status` rows stand on
  // both sides of the 32-bit limits, 2147483647 and -2147483648; the lower one is written as
  // -2147483647 - 1 because 2147483648 by itself does not fit an int.
  for (const auto& c : std::vector<Case>{
           {"{}", "ok", none},
           {R"({"OrderId":"A1","orderId":"B2"})", "ok", [](Record& r) { r.order_id = "A1"; }},
           // Keys of the ComputerRx record are unknown here.
           {R"({"Comments":"x","TicketNumber":"T1"})", "ok", none},
           {R"({"comments":"x","Notes":"y"})", "ok", [](Record& r) { r.comments = "x", r.notes = "y"; }},
           {R"({"$$deleted":true,"_id":"abc"})", "ok", [](Record& r) { r.document_id = "abc"; }},
           {R"({"ZipServiceArea":true})", "ok", [](Record& r) { r.zip_service_area = true; }},
           {R"({"Status":2})", "ok", [](Record& r) { r.status = 2; }},
           {R"({"Status":-1})", "ok", [](Record& r) { r.status = -1; }},
           {R"({"Status":2147483647})", "ok", [](Record& r) { r.status = 2147483647; }},
           {R"({"Status":-2147483648})", "ok", [](Record& r) { r.status = -2147483647 - 1; }},
           {R"({"Status":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 20", none},
           {R"({"Status":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 21",
            none},
           {R"({"CreatedDate":{"$$date":1700000000000}})", "invalid type: map, expected a string at line 1 column 15",
            none},
           {R"({"ZipServiceArea":"false"})", R"(invalid type: string "false", expected a boolean at line 1 column 25)",
            none},
           // The array form, values in declaration order.
           {"[]", "ok", none},
           {R"(["A1"])", "ok", [](Record& r) { r.order_id = "A1"; }},
           {R"( [ "A1" , "d" ] )", "ok", [](Record& r) { r.order_id = "A1", r.description = "d"; }},
           {"[null]", "invalid type: null, expected a string at line 1 column 5", none},
           {R"(["A",])", "trailing comma at line 1 column 6", none},
           {R"(["A" "B"])", "expected `,` or `]` at line 1 column 6", none},
           {"[,]", "expected value at line 1 column 2", none},
           {"[", "EOF while parsing a list at line 1 column 1", none},
           {R"(["A",)", "EOF while parsing a value at line 1 column 5", none},
           {R"(["1","2","3","4","5","6","true"])",
            R"(invalid type: string "true", expected a boolean at line 1 column 31)", none},
           // Neither an object nor an array.
           {"null", "invalid type: null, expected struct LegacyPrimeRXOrderRecord at line 1 column 4", none},
           {"42", "invalid type: integer `42`, expected struct LegacyPrimeRXOrderRecord at line 1 column 2", none},
           {R"("x")", R"(invalid type: string "x", expected struct LegacyPrimeRXOrderRecord at line 1 column 3)", none},
           {"nul", "EOF while parsing a value at line 1 column 3", none},
           {"\xef\xbb\xbf{}", "expected value at line 1 column 1", none},
           {"", "EOF while parsing a value at line 1 column 0", none},
           // Only white space may follow the record.
           {"{} \t", "ok", none},
           {"{} x", "trailing characters at line 1 column 4", none},
           {"{}}", "trailing characters at line 1 column 3", none},
           {"[] []", "trailing characters at line 1 column 4", none},
       }) {
    SCOPED_TRACE(c.line);
    const auto read = json_parse_legacy_prime_rx_order(c.line);
    // Checked before looking at the record, so a line that should have failed but was read shows
    // up here as "ok" against the error's text.
    EXPECT_EQ(outcome(read), c.expected);
    if (read) {
      // Starting from the defaults and comparing whole records means that a value which also
      // reached some other field fails the row, not just one that missed its own.
      Record expected;
      c.fields(expected);
      EXPECT_TRUE(*read == expected);
    }
  }
}

// The object reader starts behind the opening brace and stops before the closing one, so its
// caller has to consume both. A change on either side alone would lose a brace or take one twice.
TEST(LegacyPrimeRxOrderRecord, TheObjectReaderLeavesTheClosingBraceToItsCaller) {
  json::Reader reader(R"({ "OrderId" : "A1" } tail)");
  ASSERT_EQ(reader.peek_token(), '{');
  // peek_token only looks at the brace; without this step the record reader would meet `{` where
  // it expects a key.
  reader.bump();
  const auto record = read_legacy_prime_rx_record(reader);
  ASSERT_TRUE(record) << record.error().text();
  EXPECT_EQ(record->order_id, "A1");
  // The brace is still there to be read, and the blank before it does not get in the way.
  EXPECT_EQ(reader.peek_token(), '}');

  json::Reader entry(R"(["A1"] tail)");
  // This entry point takes the value whole, its closing bracket included. It leaves the text
  // behind it alone, where the line parser refuses a line such as `{} x`, so it can read a record
  // that stands inside a longer input.
  ASSERT_TRUE(deserialize_legacy_prime_rx_order_record(entry));
  EXPECT_EQ(entry.peek_token(), 't');
}

}  // namespace
}  // namespace ve::legacy
