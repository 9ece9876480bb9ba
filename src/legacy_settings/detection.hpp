// What both legacy readers answer: whether the predecessor's settings were found,
// the path they were read from and the record. Either all three are there or
// `found` is false and the other two are absent.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "src/platform/text_encoding.hpp"

namespace ve::legacy_settings {

template <class Settings>
struct LegacySettingsDetection {
  bool found = false;
  std::optional<std::string> settings_path;
  std::optional<Settings> settings;

  static LegacySettingsDetection not_found() { return {}; }
  // The path as text: bytes that are not UTF-8 become U+FFFD.
  static LegacySettingsDetection read_from(const std::filesystem::path& file, Settings settings) {
    return {true, platform::utf8_lossy(file.native()), std::move(settings)};
  }

  bool operator==(const LegacySettingsDetection&) const = default;
};

// {"found":…,"settings_path":…,"settings":…}, absent values as null.
template <class Settings>
void to_json(nlohmann::ordered_json& j, const LegacySettingsDetection<Settings>& detection) {
  j = nlohmann::ordered_json::object();
  j["found"] = detection.found;
  j["settings_path"] = detection.settings_path ? nlohmann::ordered_json(*detection.settings_path) : nullptr;
  j["settings"] = nullptr;
  if (detection.settings) to_json(j["settings"], *detection.settings);
}

}  // namespace ve::legacy_settings
