/*
 * Locates the roaming folder and tests paths without throwing.
 */
#include "src/legacy_settings/legacy_files.hpp"

#include <system_error>

#include "src/platform/desktop/known_folders.hpp"

namespace ve::legacy_settings {

std::optional<std::filesystem::path> roaming_folder() {
  auto folder = platform::roaming_app_data();
  // An empty path is not absolute either, so it also gives none.
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

bool is_present(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace ve::legacy_settings
