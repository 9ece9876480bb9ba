/*
 * Locates the settings file and reads it as checked text, turning a failed read and invalid UTF-8
 * alike into a plain message, which load_settings_view wraps as a FileSystem error.
 */
#include "src/settings/settings_file.hpp"

#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/files/whole_file.hpp"
#include "src/platform/os_error.hpp"
#include "src/platform/shell.hpp"
#include "src/text/utf8.hpp"

namespace ve::settings {

std::filesystem::path settings_file_path(const platform::App& app) {
  return platform::app_data_dir(app.config().identifier) / "settings.json";
}

std::expected<std::string, std::string> read_utf8_file(const std::filesystem::path& file) {
  auto text = platform::read_whole_file(file);
  if (!text) return std::unexpected(platform::os_error_text(text.error().code));
  // Checked before any parsing, so bytes that are not UTF-8 count as a read failure, not as a
  // parsing one.
  if (!text::is_utf8(*text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return std::move(*text);
}

}  // namespace ve::settings
