// One line of the predecessor's ComputerRx order store (computerRx.db) read into its
// record: a JSON object (keys in any order, each optional, unknown keys skipped) or
// an array of the 43 values in declaration order (a short array leaves the rest at
// their defaults). A value of the wrong kind, null included, or a key given twice
// fails the whole line with one error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "src/json/record_schema.hpp"
#include "src/json/strict_reader.hpp"
#include "src/legacy/legacy_order_fields.hpp"

namespace ve::legacy {

struct LegacyComputerRXOrderRecord : LegacyOrderFields {
  std::string ticket_number;  // "TicketNumber": the order's key in table computer
  std::int64_t status = 0;

  bool operator==(const LegacyComputerRXOrderRecord&) const = default;
};

using LegacyComputerRXField = json::Field<LegacyComputerRXOrderRecord>;
using LegacyComputerRXSchema = json::Schema<LegacyComputerRXOrderRecord, 43>;

// The table of fields the readers below read by, for a reader that wants more of a
// line than its record.
const LegacyComputerRXSchema& legacy_computer_rx_schema() noexcept;

// The field of this key (escapes resolved, compared byte for byte), or nullptr.
const LegacyComputerRXField* match_legacy_computer_rx_field(std::string_view key) noexcept;

// The members of an object whose '{' the reader has taken; stops before its '}'.
json::Read<LegacyComputerRXOrderRecord> read_legacy_computer_rx_record(json::Reader& reader);

// The record as an object or an array, with its closing bracket.
json::Read<LegacyComputerRXOrderRecord> deserialize_legacy_computer_rx_order_record(json::Reader& reader);

// One stored line (trimmed by the caller): the record and nothing after it but white space.
json::Read<LegacyComputerRXOrderRecord> json_parse_legacy_computer_rx_order(std::string_view line);

}  // namespace ve::legacy
