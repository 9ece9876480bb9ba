// The page's key-value store service ("store"): JSON files in the application's
// data folder, each opened once and named by a resource id.
#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "src/platform/shell.hpp"

namespace ve::platform {

// The file a page path names inside root. Refused: empty, absolute, any ".."
// part, a NUL character, or a path that names a folder.
std::expected<std::filesystem::path, std::string> store_file_path(const std::filesystem::path& root,
                                                                  std::string_view page_path);

// Paths are taken inside app_data_dir(identifier) at each load.
std::unique_ptr<PageService> make_store_service();

}  // namespace ve::platform
