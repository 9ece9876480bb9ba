// Where the predecessor left its three order stores: folders inside the user's
// roaming application-data folder. The paths are only formed here; whether a store
// exists is the reading's concern, and nothing here creates or changes a file.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "src/settings/settings_readers.hpp"

namespace ve::legacy_import {

// The roaming application-data folder, or nothing when it cannot be determined.
// Looked up afresh at every call.
using RoamingFolder = std::function<std::optional<std::filesystem::path>()>;
std::optional<std::filesystem::path> desktop_roaming_folder();

// FileSystem "Cannot access AppData directory" when the folder is not known.
settings::SettingsRead<std::filesystem::path> legacy_prime_rx_db_path(const RoamingFolder& roaming);
settings::SettingsRead<std::filesystem::path> legacy_computer_rx_db_path(const RoamingFolder& roaming);
settings::SettingsRead<std::filesystem::path> legacy_pioneer_db_path(const RoamingFolder& roaming);

// Found when the file system can report the path's metadata, whatever stands there.
bool store_found(const std::filesystem::path& store);
// The path as report text; bytes that are not UTF-8 become U+FFFD.
std::string store_path_text(const std::filesystem::path& store);

}  // namespace ve::legacy_import
