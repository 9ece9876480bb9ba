// The predecessor tray application's four settings files, each one record: the
// main settings (softwareData.json), the pricing and timing defaults (Default.json),
// the ship-from address (LocationData.json) and the printer (printerData.json).
// Three keys are written back under other names than the files use: "softwareTpye"
// (so misspelled) as "softwareType", and "PrimeImportFilePath" and
// "PrimeExportFilePath" with a lower-case p. Values pass through as read.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_settings {

struct OldLumoTrayDefaults {
  std::string price;
  // "CompRxCron" in the file and in what is written back: the key the importer reads.
  std::int32_t comp_rx_cron = 0;
  std::int32_t days_check = 0;
  std::string text;
  bool operator==(const OldLumoTrayDefaults&) const = default;
};

struct OldLumoTrayLocation {
  std::string company, address, suite, city, state, zip, contact, phone;
  bool operator==(const OldLumoTrayLocation&) const = default;
};

struct OldLumoTrayPrinter {
  std::string printer_type, print_size, printer;
  bool operator==(const OldLumoTrayPrinter&) const = default;
};

// Only "softwareTpye" is required; the other texts default to empty, "newLine" to false.
struct OldLumoTraySettings {
  std::string software_type, file_path, system_file_path, prime_import_file_path, prime_export_file_path, api_url,
      api_token;
  bool new_line = false;
  std::optional<OldLumoTrayDefaults> defaults;
  std::optional<OldLumoTrayLocation> location;
  std::optional<OldLumoTrayPrinter> printer;
  bool operator==(const OldLumoTraySettings&) const = default;
};

// Each a whole file's text: the record and nothing after it but white space.
json::Read<OldLumoTraySettings> parse_tray_settings(std::string_view text);
json::Read<OldLumoTrayDefaults> parse_tray_defaults(std::string_view text);
json::Read<OldLumoTrayLocation> parse_tray_location(std::string_view text);
json::Read<OldLumoTrayPrinter> parse_tray_printer(std::string_view text);

json::Read<> read_into(json::Reader& reader, OldLumoTrayDefaults& value);
json::Read<> read_into(json::Reader& reader, OldLumoTrayLocation& value);
json::Read<> read_into(json::Reader& reader, OldLumoTrayPrinter& value);

void to_json(nlohmann::ordered_json& j, const OldLumoTrayDefaults& value);
void to_json(nlohmann::ordered_json& j, const OldLumoTrayLocation& value);
void to_json(nlohmann::ordered_json& j, const OldLumoTrayPrinter& value);
void to_json(nlohmann::ordered_json& j, const OldLumoTraySettings& value);

}  // namespace ve::legacy_settings
