/*
 * Checks how one line of the store becomes a LegacyComputerRXOrderRecord. A single table of keys,
 * value kinds and member readers drives the shared helpers, which try each key in object form,
 * array form, with wrong kinds and repeated. A second, hand-written table covers whole lines:
 * unknown keys, number limits, the array form and malformed input. The row order of the key table
 * matters, because the array form has no keys and assigns values by position alone.
 */
#include "src/legacy/computer_rx_order_record.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/legacy/order_record_checks.hpp"

namespace ve::legacy {
namespace {

using Record = LegacyComputerRXOrderRecord;
using testing::Kind;
using testing::outcome;

// Turns a pointer to a member into an ordinary function, one instance per member, so that a table
// row can name the field it expects to change without a lambda of its own.
template <auto Member>
std::string member(const Record& r) {
  return testing::as_json(r.*Member);
}

// The key table as the store writes it, in declaration order.
const std::vector<testing::KeyRow<Record>>& key_table() {
  // Built on first use and kept until the program ends, so the returned reference stays valid for
  // each test that asks for it. A new field needs its row at the place where it is declared, and
  // the kind must be that of the member: SuppressUserNotification, for one, is text and not a
  // flag.
  static const std::vector<testing::KeyRow<Record>> rows = {
      {"_id", Kind::text, member<&Record::document_id>},
      {"TicketNumber", Kind::text, member<&Record::ticket_number>},
      {"Description", Kind::text, member<&Record::description>},
      {"RxList", Kind::text, member<&Record::rx_list>},
      {"Comments", Kind::text, member<&Record::comments>},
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
  };
  return rows;
}

TEST(LegacyComputerRxOrderRecord, EveryKeyFeedsItsOwnFieldInObjectAndArrayForm) {
  // The helpers can check just the rows they are given, so the count guards against a row lost
  // from the table. It has to be raised together with a new field, and a mismatch ends the test
  // before the helpers run.
  ASSERT_EQ(key_table().size(), 43u);
  testing::expect_each_key_feeds_its_member(key_table(), &json_parse_legacy_computer_rx_order);
  testing::expect_array_form_in_table_order(key_table(), &json_parse_legacy_computer_rx_order);
  // Looks at the key lookup by itself, apart from parsing, so a wrong match is not hidden by a
  // parse that happens to succeed.
  testing::expect_keys_matched_exactly(key_table(), &match_legacy_computer_rx_field);
}

TEST(LegacyComputerRxOrderRecord, EachFieldRefusesOtherKindsAndRepeats) {
  // The last argument is the type name expected in the errors for whole numbers; Status is the one
  // such field here, and it is a signed 64-bit value.
  testing::expect_other_kinds_refused(key_table(), &json_parse_legacy_computer_rx_order, "i64");
  testing::expect_repeated_keys_refused(key_table(), &json_parse_legacy_computer_rx_order);
}

// Keys are case-sensitive, so ticketNumber beside TicketNumber is an unknown key and neither a
// repeat nor an overwrite. In the array form the ninth value belongs to Refrigerated, which is why
// eight strings pass and the ninth, "true", is refused as no boolean. Status is tried at both ends
// of its range; the minimum is written as -9223372036854775807 - 1 because 9223372036854775808
// does not fit a signed 64-bit literal before the minus applies.
TEST(LegacyComputerRxOrderRecord, LinesOfThisStore) {
  struct Case {
    std::string line;
    std::string expected;                 // "ok" or the error's text
    std::function<void(Record&)> fields;  // what differs from the defaults
  };
  // Serves two sorts of row: lines that leave the record at its defaults, such as an empty object
  // or an empty Comments, and refused lines, for which it is never called.
  const auto none = [](Record&) {};
  for (const auto& c : std::vector<Case>{
           {"{}", "ok", none},
           {R"({"TicketNumber":"A1","ticketNumber":"B2"})", "ok", [](Record& r) { r.ticket_number = "A1"; }},
           // Keys of the PrimeRx record are unknown here.
           {R"({"comments":"x","OrderId":"1","Notes":"n","ZipServiceArea":"not even a flag"})", "ok", none},
           {R"({"Comments":" keep "})", "ok", [](Record& r) { r.comments = " keep "; }},
           {R"({"Comments":""})", "ok", none},
           {R"({"$$deleted":true,"_id":"abc"})", "ok", [](Record& r) { r.document_id = "abc"; }},
           {R"({"Status":2})", "ok", [](Record& r) { r.status = 2; }},
           {R"({"Status":3000000000})", "ok", [](Record& r) { r.status = 3000000000; }},
           {R"({"Status":9223372036854775807})", "ok", [](Record& r) { r.status = 9223372036854775807; }},
           {R"({"Status":-9223372036854775808})", "ok", [](Record& r) { r.status = -9223372036854775807 - 1; }},
           {R"({"Status":9223372036854775808})",
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 29", none},
           {R"({"Status":18446744073709551616})",
            "invalid type: floating point `1.8446744073709552e19`, expected i64 at line 1 column 30", none},
           {R"({"DeliveryDate":{"$$date":1700000000000}})", "invalid type: map, expected a string at line 1 column 16",
            none},
           // The array form, values in declaration order.
           {"[]", "ok", none},
           {R"(["id1","T1"])", "ok", [](Record& r) { r.document_id = "id1", r.ticket_number = "T1"; }},
           {R"(["1","2","3","4","5","6","7","8","true"])",
            R"(invalid type: string "true", expected a boolean at line 1 column 39)", none},
           {"null", "invalid type: null, expected struct LegacyComputerRXOrderRecord at line 1 column 4", none},
           {"{} x", "trailing characters at line 1 column 4", none},
       }) {
    SCOPED_TRACE(c.line);
    // The outcome is compared first, for accepted and refused lines alike, so an unexpected error
    // shows its full text.
    const auto read = json_parse_legacy_computer_rx_order(c.line);
    EXPECT_EQ(outcome(read), c.expected);
    if (read) {
      // Starts from a default record and applies the row's changes, then compares whole records. A
      // value that lands in the wrong field, or a field that changes without being listed,
      // therefore fails as well.
      Record expected;
      c.fields(expected);
      EXPECT_TRUE(*read == expected);
    }
  }
}

}  // namespace
}  // namespace ve::legacy
