// The small records of the predecessor desktop application's settings file. Each
// is read strictly from an object or from an array of its values in declaration
// order, and written back as an object with every key in that order (null for a
// value that is absent). The backend gives none of the values a meaning.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_settings {

// "default": the predecessor's pharmacy system code, any value 0 to 255.
struct PharmacySoftware {
  std::uint8_t code = 0;
  bool operator==(const PharmacySoftware&) const = default;
};

// "url": the courier API's base address.
struct ApiConfig {
  std::string url;
  bool operator==(const ApiConfig&) const = default;
};

// Ship-from address and label printing; every key required but "printer".
struct LocationConfig {
  std::string company, address, suite, city, zip, state, phone, contact;
  std::optional<std::string> printer;
  std::string printer_option;
  bool print_description = false, print_special = false, print_flip = false;
  std::string printer_type, label_size, printer_prog_lang;
  bool operator==(const LocationConfig&) const = default;
};

// "search" of Liberty and of PioneerRx by database; the two records share a shape.
struct SearchSettings {
  std::string search;
  bool operator==(const SearchSettings&) const = default;
};
struct LibertySettings : SearchSettings {};
struct PioneerSettings : SearchSettings {};

struct PioneerApiSettings {
  std::string api_url, api_user;
  bool verbose_logging = false;
  bool operator==(const PioneerApiSettings&) const = default;
};

// "default": the courier's price-set identifier, or none.
struct PriceLevelDefault {
  std::optional<std::string> price_set;
  bool operator==(const PriceLevelDefault&) const = default;
};

struct NameRequirements {
  bool first_name_check = false, last_name_check = false;
  bool operator==(const NameRequirements&) const = default;
};

// Where each customer field sits in a scanned QR text; every field optional.
struct QRFields {
  std::optional<std::string> qr_delimiter, first_name_pos, last_name_pos, full_name_pos, phone_pos, email_pos,
      addr1_pos, addr2_pos, city_pos, state_pos, zip_pos, company_pos, identifier_pos;
  bool operator==(const QRFields&) const = default;
};

// "default": the QR field layout.
struct QRCodeSettings {
  QRFields fields;
  bool operator==(const QRCodeSettings&) const = default;
};

// Readers: the reader stands before the value; on success just behind it.
json::Read<PharmacySoftware> deserialize_pharmacy_software(json::Reader& reader);
json::Read<ApiConfig> deserialize_api_config(json::Reader& reader);
json::Read<LocationConfig> deserialize_location_config(json::Reader& reader);
json::Read<LibertySettings> deserialize_liberty_settings(json::Reader& reader);
json::Read<PioneerSettings> deserialize_pioneer_settings(json::Reader& reader);
json::Read<PioneerApiSettings> deserialize_pioneer_api_settings(json::Reader& reader);
json::Read<PriceLevelDefault> deserialize_price_level_default(json::Reader& reader);
json::Read<NameRequirements> deserialize_name_requirements(json::Reader& reader);
json::Read<QRCodeSettings> deserialize_qr_code_settings(json::Reader& reader);
json::Read<QRFields> deserialize_qr_fields(json::Reader& reader);

// The same readers as members of an enclosing record.
json::Read<> read_into(json::Reader& reader, PharmacySoftware& value);
json::Read<> read_into(json::Reader& reader, ApiConfig& value);
json::Read<> read_into(json::Reader& reader, LocationConfig& value);
json::Read<> read_into(json::Reader& reader, LibertySettings& value);
json::Read<> read_into(json::Reader& reader, PioneerSettings& value);
json::Read<> read_into(json::Reader& reader, PioneerApiSettings& value);
json::Read<> read_into(json::Reader& reader, PriceLevelDefault& value);
json::Read<> read_into(json::Reader& reader, NameRequirements& value);
json::Read<> read_into(json::Reader& reader, QRCodeSettings& value);
json::Read<> read_into(json::Reader& reader, QRFields& value);

// Writers.
void to_json(nlohmann::ordered_json& j, const PharmacySoftware& value);
void to_json(nlohmann::ordered_json& j, const ApiConfig& value);
void to_json(nlohmann::ordered_json& j, const LocationConfig& value);
void to_json(nlohmann::ordered_json& j, const LibertySettings& value);
void to_json(nlohmann::ordered_json& j, const PioneerSettings& value);
void to_json(nlohmann::ordered_json& j, const PioneerApiSettings& value);
void to_json(nlohmann::ordered_json& j, const PriceLevelDefault& value);
void to_json(nlohmann::ordered_json& j, const NameRequirements& value);
void to_json(nlohmann::ordered_json& j, const QRCodeSettings& value);
void to_json(nlohmann::ordered_json& j, const QRFields& value);

}  // namespace ve::legacy_settings
