// The frame of every settings read: settings.json in the application-data folder,
// read whole as strict UTF-8 and parsed into one view, again at every call. The
// backend never creates, repairs, locks or writes the file; nothing is remembered.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

#include "src/settings/settings_error.hpp"
#include "src/settings/settings_views.hpp"

namespace ve::platform {
class App;
}

namespace ve::settings {

// "settings.json" directly inside the application-data folder.
std::filesystem::path settings_file_path(const platform::App& app);

// The whole file as text, byte for byte (a byte-order mark is kept). Errors never
// name the file: "{OS message} (os error {code})", or "stream did not contain
// valid UTF-8". Blocks the calling thread for the read.
std::expected<std::string, std::string> read_utf8_file(const std::filesystem::path& file);

// The file parsed into View: FileSystem when it cannot be read as UTF-8 text,
// Parsing with the reader's message and position when it is not that view.
template <class View>
std::expected<View, SettingsError> load_settings_view(const platform::App& app) {
  auto text = read_utf8_file(settings_file_path(app));
  if (!text) return std::unexpected(SettingsError{SettingsError::Kind::FileSystem, std::move(text.error())});
  auto view = parse_settings_view<View>(*text);
  if (!view) return std::unexpected(SettingsError{SettingsError::Kind::Parsing, view.error().text()});
  return std::move(*view);
}

}  // namespace ve::settings
