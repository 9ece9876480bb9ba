/*
 * Finds the predecessor's storage folder and merges its four files into one record. The two main
 * files are checked for presence, then read and parsed in turn, and the first failure ends the
 * call with an error naming the file's role. The two optional files come last and can't fail the
 * call.
 */
#include "src/legacy_settings/tray_settings_reader.hpp"

#include <string>

#include "src/legacy_settings/legacy_files.hpp"
#include "src/settings/settings_file.hpp"

namespace ve::legacy_settings {
namespace {

using settings::SettingsError;

// For what = "defaults" the message starts "Cannot read defaults file: ", followed by the reader's
// text.
SettingsError file_error(const char* what, const std::string& text) {
  return {SettingsError::Kind::FileSystem, std::string("Cannot read ") + what + " file: " + text};
}

SettingsError parse_error(const char* what, const json::ReadError& error) {
  return {SettingsError::Kind::Parsing, std::string("Failed to parse ") + what + " file: " + error.text()};
}

// A broken or missing optional file is no error: its record is simply absent.
template <class Parse>
auto read_optional_json_file(const std::filesystem::path& file, Parse parse)
    -> std::optional<typename decltype(parse(std::string_view()))::value_type> {
  // Absent, unreadable and malformed give the same empty result, so a caller can't tell them
  // apart.
  if (!is_present(file)) return std::nullopt;
  const auto text = settings::read_utf8_file(file);
  if (!text) return std::nullopt;
  auto record = parse(*text);
  if (!record) return std::nullopt;
  return std::move(*record);
}

}  // namespace

std::expected<TraySettingsDetection, SettingsError> read_legacy_tray_settings(
    const std::optional<std::filesystem::path>& roaming) {
  // An unknown roaming folder is an error and not "not found", because nothing could be looked up.
  if (!roaming)
    return std::unexpected(SettingsError{SettingsError::Kind::FileSystem, "Cannot access AppData directory"});
  const auto folder = *roaming / "Quenbrook Overnight Directory Watch" / "storage";
  const auto software = folder / "softwareData.json";
  const auto defaults = folder / "Default.json";
  // Presence is settled before reading, so a missing installation is a normal answer, while a file
  // that exists but can't be read becomes an error below.
  if (!is_present(folder) || !is_present(software) || !is_present(defaults)) return TraySettingsDetection::not_found();

  const auto software_text = settings::read_utf8_file(software);
  if (!software_text) return std::unexpected(file_error("settings", software_text.error()));
  auto record = parse_tray_settings(*software_text);
  if (!record) return std::unexpected(parse_error("settings", record.error()));

  const auto defaults_text = settings::read_utf8_file(defaults);
  if (!defaults_text) return std::unexpected(file_error("defaults", defaults_text.error()));
  auto defaults_record = parse_tray_defaults(*defaults_text);
  if (!defaults_record) return std::unexpected(parse_error("defaults", defaults_record.error()));

  // The three files decide, whatever softwareData.json held under the same keys.
  record->defaults = std::move(*defaults_record);
  record->location = read_optional_json_file(folder / "LocationData.json", parse_tray_location);
  record->printer = read_optional_json_file(folder / "printerData.json", parse_tray_printer);
  // The path reported is that of softwareData.json, though the record draws on up to four files.
  return TraySettingsDetection::read_from(software, std::move(*record));
}

}  // namespace ve::legacy_settings
