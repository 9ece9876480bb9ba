// One line of the predecessor's PrimeRx order store (prime.db) read into its record:
// a JSON object (keys in any order, each optional, unknown keys skipped) or an array
// of the 45 values in declaration order (a short array leaves the rest at their
// defaults). A value of the wrong kind, null included, or a key given twice fails
// the whole line with one error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "src/json/record_schema.hpp"
#include "src/json/strict_reader.hpp"
#include "src/legacy/legacy_order_fields.hpp"

namespace ve::legacy {

struct LegacyPrimeRXOrderRecord : LegacyOrderFields {
  std::string order_id;  // "OrderId": the order's key in table prime
  std::int32_t status = 0;
  bool zip_service_area = false;  // kept as read; feeds no column
  std::string notes;

  bool operator==(const LegacyPrimeRXOrderRecord&) const = default;
};

using LegacyPrimeRXField = json::Field<LegacyPrimeRXOrderRecord>;
using LegacyPrimeRXSchema = json::Schema<LegacyPrimeRXOrderRecord, 45>;

// The table of fields the readers below read by, for a reader that wants more of a
// line than its record.
const LegacyPrimeRXSchema& legacy_prime_rx_schema() noexcept;

// The field of this key (escapes resolved, compared byte for byte), or nullptr.
const LegacyPrimeRXField* match_legacy_prime_rx_field(std::string_view key) noexcept;

// The members of an object whose '{' the reader has taken; stops before its '}'.
json::Read<LegacyPrimeRXOrderRecord> read_legacy_prime_rx_record(json::Reader& reader);

// The record as an object or an array, with its closing bracket.
json::Read<LegacyPrimeRXOrderRecord> deserialize_legacy_prime_rx_order_record(json::Reader& reader);

// One stored line (trimmed by the caller): the record and nothing after it but white space.
json::Read<LegacyPrimeRXOrderRecord> json_parse_legacy_prime_rx_order(std::string_view line);

}  // namespace ve::legacy
