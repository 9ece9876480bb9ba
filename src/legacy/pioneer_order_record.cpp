/*
 * Binds the shipment record and its date wrapper to their JSON keys and hands the reading to the
 * generic schema readers.
 */
#include "src/legacy/pioneer_order_record.hpp"

#include <array>

#include "src/json/record_schema.hpp"

namespace ve::legacy {
namespace {

using json::Presence;

// Optional, so {} and {"$$date":null} both read as a date object without a time instead of
// failing.
constexpr json::Schema kDateSchema{
    "LegacyDateObject",
    std::array{json::field<LegacyDateObject, &LegacyDateObject::date>("$$date", Presence::optional)}};

using Record = LegacyPioneerOrderRecord;

// Declaration order: the order of the values in the array form.
constexpr json::Schema kRecordSchema{
    "LegacyPioneerOrderRecord",
    std::array{
        json::field<Record, &Record::tracking_number>("trackingNumber", Presence::optional),
        json::field<Record, &Record::sales_transaction_id>("salesTransactionId", Presence::optional),
        json::field<Record, &Record::sales_receipt>("salesReceipt", Presence::optional),
        json::field<Record, &Record::shipment_id>("shipmentId", Presence::optional),
        json::field<Record, &Record::created_at>("createdAt", Presence::optional),
    }};

}  // namespace

json::Read<LegacyDateObject> read_legacy_date_object(json::Reader& reader) {
  return json::read_record(reader, kDateSchema);
}

// Reads by the same table as read_legacy_date_object, so a createdAt that is not null takes the
// forms a lone date does.
json::Read<> read_into(json::Reader& reader, LegacyDateObject& value) {
  return json::read_record_into(reader, kDateSchema, value);
}

json::Read<Record> read_legacy_pioneer_record(json::Reader& reader) { return json::read_record(reader, kRecordSchema); }

// Fails on text after the record, which read_legacy_pioneer_record leaves to its caller.
json::Read<Record> json_parse_legacy_pioneer_order(std::string_view line) {
  return json::parse_record(line, kRecordSchema);
}

}  // namespace ve::legacy
