// The ScriptPro shipping-status file: a fixed header line, then one line per booked
// courier order; LF line ends, quotes only where a field needs them.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "src/platform/page_services/json_decode.hpp"

namespace ve::sftp {

// One row; the members in column order.
struct CsvForScriptPro {
  std::string BatchIdentifier;
  std::string Carrier;
  std::string Service;
  std::string TrackingNumber;
  double ShippingCharges = 0;
  std::string ShipmentDate;
  std::string ShippedStreet;
  std::string ShippedCity;
  std::string ShippedState;
  std::string ShippedZip;
};

// Object or array form; texts must be JSON strings, the charges any JSON number.
platform::Decoded<CsvForScriptPro> decode_csv_row(const nlohmann::json& value);

// The header line with its LF.
std::string_view shipping_csv_header();
// One row's line with its LF.
std::string shipping_csv_line(const CsvForScriptPro& row);
// The shortest decimal that reads back as the same double, never with an exponent.
std::string charges_text(double value);

}  // namespace ve::sftp
