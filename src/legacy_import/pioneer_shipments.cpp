/*
 * Turns one stored line into a trimmed shipment, decides whether its last state counts as
 * finished, and holds the SQL that stores shipments and lists the known ones. Absent texts become
 * empty ones, so completeness is a plain test for emptiness. The insert does its own duplicate
 * test, so running it again with the same shipment id adds no row.
 */
#include "src/legacy_import/pioneer_shipments.hpp"

#include <algorithm>

#include "src/text/white_space.hpp"

namespace ve::legacy_import {

// Bound as pharmacy_software on insert; both statements below spell the same text as a literal, so
// the three must change together.
const std::string_view kPioneerApi = "PioneerApi";

const std::string_view kKnownShipmentIds =
    "SELECT shipment_id FROM shipments WHERE pharmacy_software = 'PioneerApi' AND shipment_id IS NOT NULL AND "
    "shipment_id <> ''";

// date_completed is set only for shipments the predecessor had finished, so the
// poller does not post their proof of delivery a second time.
const std::string_view kInsertShipment =
    "INSERT INTO shipments (order_id, pharmacy_software, tracking_number, pharmacy_reference, sales_receipt, "
    "status, date_entered, sale_transaction_id, shipment_id, date_completed) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ? "
    "WHERE NOT EXISTS (SELECT 1 FROM shipments WHERE pharmacy_software = 'PioneerApi' AND shipment_id = ?)";

namespace {

std::string normalised(const std::optional<std::string>& text) {
  return text ? std::string(text::trim_white_space(*text)) : std::string();
}

// Folds only A to Z, independent of the locale; texts of different length are never equal.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

// The sales receipt is not required and may be stored empty.
bool PioneerShipment::complete() const {
  return !tracking_number.empty() && !sales_transaction_id.empty() && !shipment_id.empty();
}

std::expected<PioneerShipment, std::string> pioneer_shipment(std::string_view line) {
  auto record = legacy::json_parse_legacy_pioneer_order(line);
  if (!record) return std::unexpected(record.error().text());
  return PioneerShipment{
      .tracking_number = normalised(record->tracking_number),
      .sales_transaction_id = normalised(record->sales_transaction_id),
      .sales_receipt = normalised(record->sales_receipt),
      .shipment_id = normalised(record->shipment_id),
      .created_at = record->created_at ? record->created_at->date : std::nullopt,
  };
}

// Without facts or a status the shipment counts as unfinished. A status of " Closed " is trimmed,
// then matches "closed" and gives true.
bool finished_by_predecessor(const std::optional<DocumentFacts>& facts) {
  if (!facts || !facts->status) return false;
  const auto status = text::trim_white_space(*facts->status);
  return equals_ignoring_case(status, "delivered") || equals_ignoring_case(status, "closed");
}

}  // namespace ve::legacy_import
