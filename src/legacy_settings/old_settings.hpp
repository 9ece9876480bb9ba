// The predecessor desktop application's whole settings file: one object (or an
// array of its eleven values) at the top level, with no wrapper around it.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "src/json/strict_reader.hpp"
#include "src/legacy_settings/custom_db_mapping.hpp"
#include "src/legacy_settings/database_config.hpp"
#include "src/legacy_settings/value_records.hpp"

namespace ve::legacy_settings {

struct OldSettings {
  PharmacySoftware pharmacy_software;
  std::optional<DatabaseConfig> db;
  ApiConfig api;
  LocationConfig loc;
  std::optional<LibertySettings> liberty;
  std::optional<PioneerSettings> pioneer;
  std::optional<CustomDbMappingSettings> custom_db_mapping;
  std::optional<PioneerApiSettings> pioneer_api_settings;
  std::optional<PriceLevelDefault> price_level_default;
  std::optional<NameRequirements> name_req;
  std::optional<QRCodeSettings> qr;
  bool operator==(const OldSettings&) const = default;
};

// The whole text: the record and nothing after it but white space.
json::Read<OldSettings> parse_old_settings(std::string_view text);

// All eleven keys in declaration order, null for an absent record.
void to_json(nlohmann::ordered_json& j, const OldSettings& value);

}  // namespace ve::legacy_settings
