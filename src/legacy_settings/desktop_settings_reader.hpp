// The reader behind `detect_old_settings`: the predecessor desktop application's
// settings file "settings" (no extension) in the folder "LumoCourierService" of the
// roaming application-data folder. It only reads, and reads afresh at every call.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>

#include "src/legacy_settings/detection.hpp"
#include "src/legacy_settings/old_settings.hpp"
#include "src/settings/settings_error.hpp"

namespace ve::legacy_settings {

using DesktopSettingsDetection = LegacySettingsDetection<OldSettings>;

// `roaming`: none gives FileSystem "Cannot access AppData directory". A folder or
// file that cannot be looked at is not found; then FileSystem "Cannot read settings
// file: {system text}" or Parsing "Failed to parse settings file: {reader's text}".
// Blocks while it reads.
std::expected<DesktopSettingsDetection, settings::SettingsError> read_legacy_settings(
    const std::optional<std::filesystem::path>& roaming);

}  // namespace ve::legacy_settings
