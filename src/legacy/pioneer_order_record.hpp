// One line of the predecessor's PioneerRx API shipment store (pioneerApiOrders.db):
// a JSON object whose five known keys are each optional (null or missing leaves the
// member absent; unknown keys, "_id" and "$$deleted" among them, are skipped with
// their values), or an array of exactly the five values in declaration order.
// A value of the wrong kind or a known key given twice fails the whole line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/json/strict_reader.hpp"

namespace ve::legacy {

// The predecessor's date wrapper {"$$date": milliseconds since 1970-01-01 UTC}.
struct LegacyDateObject {
  std::optional<std::int64_t> date;

  bool operator==(const LegacyDateObject&) const = default;
};

struct LegacyPioneerOrderRecord {
  std::optional<std::string> tracking_number;       // "trackingNumber"
  std::optional<std::string> sales_transaction_id;  // "salesTransactionId"
  std::optional<std::string> sales_receipt;         // "salesReceipt"
  std::optional<std::string> shipment_id;           // "shipmentId"
  std::optional<LegacyDateObject> created_at;       // "createdAt"

  bool operator==(const LegacyPioneerOrderRecord&) const = default;
};

// One date object, as an object or a one-element array.
json::Read<LegacyDateObject> read_legacy_date_object(json::Reader& reader);
// The hook by which a record's schema reads a nested date object.
json::Read<> read_into(json::Reader& reader, LegacyDateObject& value);

// One record, as an object or an array, with its closing bracket.
json::Read<LegacyPioneerOrderRecord> read_legacy_pioneer_record(json::Reader& reader);

// One stored line: the record and nothing after it but white space.
json::Read<LegacyPioneerOrderRecord> json_parse_legacy_pioneer_order(std::string_view line);

}  // namespace ve::legacy
