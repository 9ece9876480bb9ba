/*
 * Finds, reads and parses the old settings file in that order, stopping at the first step that
 * fails. A missing folder or file is a normal answer, not an error.
 */
#include "src/legacy_settings/desktop_settings_reader.hpp"

#include "src/legacy_settings/legacy_files.hpp"
#include "src/settings/settings_file.hpp"

namespace ve::legacy_settings {

using settings::SettingsError;

std::expected<DesktopSettingsDetection, SettingsError> read_legacy_settings(
    const std::optional<std::filesystem::path>& roaming) {
  if (!roaming)
    return std::unexpected(SettingsError{SettingsError::Kind::FileSystem, "Cannot access AppData directory"});
  const auto folder = *roaming / "LumoCourierService";
  const auto file = folder / "settings";
  // This must come before the read, which would report a missing file as a FileSystem error. A
  // file that vanishes between the two steps still ends as that error.
  if (!is_present(folder) || !is_present(file)) return DesktopSettingsDetection::not_found();
  const auto text = settings::read_utf8_file(file);
  if (!text)
    return std::unexpected(
        SettingsError{SettingsError::Kind::FileSystem, "Cannot read settings file: " + text.error()});
  auto parsed = parse_old_settings(*text);
  if (!parsed) {
    return std::unexpected(
        SettingsError{SettingsError::Kind::Parsing, "Failed to parse settings file: " + parsed.error().text()});
  }
  return DesktopSettingsDetection::read_from(file, std::move(*parsed));
}

}  // namespace ve::legacy_settings
