// The reader behind `detect_old_settings_lumo_tray`: the predecessor tray
// application's four files in "Quenbrook Overnight Directory Watch/storage" of the
// roaming application-data folder, read into one record. It only reads, and reads
// afresh at every call.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>

#include "src/legacy_settings/detection.hpp"
#include "src/legacy_settings/tray_records.hpp"
#include "src/settings/settings_error.hpp"

namespace ve::legacy_settings {

using TraySettingsDetection = LegacySettingsDetection<OldLumoTraySettings>;

// Not found unless the folder, softwareData.json and Default.json all exist. The
// two must then read and parse ("Cannot read settings file: ", "Failed to parse
// settings file: ", "Cannot read defaults file: ", "Failed to parse defaults
// file: "); LocationData.json and printerData.json give null when they do not.
// Blocks while it reads.
std::expected<TraySettingsDetection, settings::SettingsError> read_legacy_tray_settings(
    const std::optional<std::filesystem::path>& roaming);

}  // namespace ve::legacy_settings
