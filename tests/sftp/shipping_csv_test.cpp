/*
 * Checks how a shipment row in JSON becomes one line of CSV. Most tests alter one thing in a
 * sample row and pass it through decoding and writing together, so the expected text covers both
 * steps. The number test stops after decoding and looks at the text of the charge alone.
 */
#include "src/sftp/shipping_csv.hpp"

#include <gtest/gtest.h>

namespace ve::sftp {
namespace {

using nlohmann::json;

// The charge comes in as JSON so that a test can also pass a string, null or boolean. ShipmentDate
// stays empty, which is why the expected lines hold two commas in a row after the charge.
json row(json charges, std::string street = "12 Main St, Apt 4", std::string service = "Same Day") {
  return {{"BatchIdentifier", "B-1001"}, {"Carrier", "Courier"},         {"Service", service},
          {"TrackingNumber", "TRK123"},  {"ShippingCharges", charges},   {"ShipmentDate", ""},
          {"ShippedStreet", street},     {"ShippedCity", "Springfield"}, {"ShippedState", "IL"},
          {"ShippedZip", "62701"}};
}

// A decoding error becomes text behind "error: ", so one table can list accepted and refused rows
// side by side.
std::string line_of(const json& value) {
  auto decoded = decode_csv_row(value);
  return decoded ? shipping_csv_line(*decoded) : "error: " + decoded.error();
}

TEST(ShippingCsv, HeaderAndTheWorkedExample) {
  const std::string header(shipping_csv_header());
  EXPECT_EQ(header,
            "Batch Identifier,Carrier,Service,Tracking Number,Shipping Charges,Shipment Date,Shipped to Street,"
            "Shipped to City,Shipped to State,Shipped to Zip\n");
  EXPECT_EQ(header.size(), 146u);
  const std::string line = line_of(row(10));
  EXPECT_EQ(line, "B-1001,Courier,Same Day,TRK123,10,,\"12 Main St, Apt 4\",Springfield,IL,62701\n");
  // The line takes 76 bytes with its newline, so 146 + 76 = 222.
  EXPECT_EQ(header.size() + line.size(), 222u);
}

TEST(ShippingCsv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string street, written;
  };
  // A comma, double quote, line feed or carriage return forces quotes, and inner quotes are
  // doubled: a lone " becomes four, two around it and two for itself. Outer spaces, semicolons and
  // single quotes stay bare.
  const std::vector<Case> cases = {
      {"a,b", R"("a,b")"},
      {R"(2 "Hour")", R"("2 ""Hour""")"},
      {"line\nbreak", "\"line\nbreak\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"\"", R"("""")"},
      {"  padded  ", "  padded  "},
      {"", ""},
      {"semi;colon 'single'", "semi;colon 'single'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.street);
    EXPECT_EQ(line_of(row(1, c.street)), "B-1001,Courier,Same Day,TRK123,1,," + c.written + ",Springfield,IL,62701\n");
  }
}

TEST(ShippingCsv, ChargesAreTheShortestExactDecimalWithoutExponent) {
  struct Case {
    json charges;
    std::string written;
  };
  // 1e21 is written as a 1 with 21 zeros. 2^53 + 1 lies halfway between two doubles and goes to
  // the even one.
  const std::vector<Case> cases = {
      {10, "10"},
      {10.0, "10"},
      {12.5, "12.5"},
      {0.1, "0.1"},
      {19.999, "19.999"},
      {-3, "-3"},
      {0, "0"},
      {1e21, "1000000000000000000000"},
      {json::parse("9007199254740993"), "9007199254740992"},  // 2^53 + 1: the nearest double
      {1.5e-7, "0.00000015"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charges.dump());
    auto decoded = decode_csv_row(row(c.charges));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(charges_text(decoded->ShippingCharges), c.written);
  }
}

TEST(ShippingCsv, RowsAreReadStrictly) {
  // An array row has no keys, so position alone decides the field.
  json as_array = json::array({"B", "C", "S", "T", 2.5, "D", "St", "Ci", "IL", "Z"});
  EXPECT_EQ(line_of(as_array), "B,C,S,T,2.5,D,St,Ci,IL,Z\n");

  json extra_key = row(1);
  extra_key["Other"] = 1;
  json missing = row(1);
  missing.erase("ShippedZip");
  json short_array = as_array;
  // Index 9 is the last of ten elements, so nine remain.
  short_array.erase(9);
  json long_array = as_array;
  long_array.push_back("more");
  json numeric_text = row(1);
  numeric_text["TrackingNumber"] = 123;

  struct Case {
    json value;
    std::string outcome;
  };
  // An unknown key is ignored, but no value is converted: "10.00" is refused although it reads as
  // a number.
  const std::vector<Case> cases = {
      {extra_key, "B-1001,Courier,Same Day,TRK123,1,,\"12 Main St, Apt 4\",Springfield,IL,62701\n"},
      {row("10.00"), R"(error: invalid type: string "10.00", expected f64)"},
      {row(nullptr), "error: invalid type: null, expected f64"},
      {row(true), "error: invalid type: boolean `true`, expected f64"},
      {numeric_text, "error: invalid type: integer `123`, expected a string"},
      {missing, "error: missing field `ShippedZip`"},
      {short_array, "error: invalid length 9, expected struct CsvForScriptPro with 10 elements"},
      {long_array, "error: invalid length 11, expected fewer elements in array"},
      {5, "error: invalid type: integer `5`, expected struct CsvForScriptPro"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(line_of(c.value), c.outcome);
  }
}

}  // namespace
}  // namespace ve::sftp
