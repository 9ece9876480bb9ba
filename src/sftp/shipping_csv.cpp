/*
 * Decodes shipment rows from the page's JSON and writes them as CSV text. A row's charges become
 * plain decimal text first, then its ten values pass through the same quoting step and are joined
 * by commas. The header is fixed text, so its columns and the field list in shipping_csv_line have
 * to be kept in the same order by hand.
 */
#include "src/sftp/shipping_csv.hpp"

#include <array>
#include <charconv>

#include "src/platform/page_services/record_decode.hpp"

namespace ve::sftp {
namespace {

using nlohmann::json;
using platform::assign;
using platform::decode_text;
using Row = CsvForScriptPro;

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// 5" pipe, red becomes "5"" pipe, red". An empty field adds nothing.
void append_field(std::string& line, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

platform::Decoded<CsvForScriptPro> decode_csv_row(const json& value) {
  static constexpr std::array<platform::RecordField<Row>, 10> fields{{
      {"BatchIdentifier", [](const json& v, Row& r) { return assign(r.BatchIdentifier, decode_text(v)); }},
      {"Carrier", [](const json& v, Row& r) { return assign(r.Carrier, decode_text(v)); }},
      {"Service", [](const json& v, Row& r) { return assign(r.Service, decode_text(v)); }},
      {"TrackingNumber", [](const json& v, Row& r) { return assign(r.TrackingNumber, decode_text(v)); }},
      {"ShippingCharges", [](const json& v, Row& r) { return assign(r.ShippingCharges, platform::decode_f64(v)); }},
      {"ShipmentDate", [](const json& v, Row& r) { return assign(r.ShipmentDate, decode_text(v)); }},
      {"ShippedStreet", [](const json& v, Row& r) { return assign(r.ShippedStreet, decode_text(v)); }},
      {"ShippedCity", [](const json& v, Row& r) { return assign(r.ShippedCity, decode_text(v)); }},
      {"ShippedState", [](const json& v, Row& r) { return assign(r.ShippedState, decode_text(v)); }},
      {"ShippedZip", [](const json& v, Row& r) { return assign(r.ShippedZip, decode_text(v)); }},
  }};
  return platform::decode_record(value, "struct CsvForScriptPro", fields);
}

std::string_view shipping_csv_header() {
  return "Batch Identifier,Carrier,Service,Tracking Number,Shipping Charges,Shipment Date,"
         "Shipped to Street,Shipped to City,Shipped to State,Shipped to Zip\n";
}

std::string shipping_csv_line(const CsvForScriptPro& row) {
  // Needs a name of its own: the array below holds views, and a view of a temporary string would
  // dangle.
  const std::string charges = charges_text(row.ShippingCharges);
  const std::array<std::string_view, 10> fields = {
      row.BatchIdentifier, row.Carrier,       row.Service,     row.TrackingNumber, charges,
      row.ShipmentDate,    row.ShippedStreet, row.ShippedCity, row.ShippedState,   row.ShippedZip,
  };
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    append_field(line, fields[i]);
  }
  return line + '\n';
}

std::string charges_text(double value) {
  // The largest double written out in full has 309 digits before the point.
  std::array<char, 400> buffer{};
  // Tiny values also fit, needing a little over 320 digits after the point, so ec is not
  // consulted. No NUL is written; end marks the length. For example, 12.50 gives 12.5 and 10.0
  // gives 10.
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), end);
}

}  // namespace ve::sftp
