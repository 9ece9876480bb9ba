#include "src/computer_rx/folder_watcher_log.hpp"

#include <fmt/format.h>

#include <system_error>

#include "src/settings/debug_text.hpp"

namespace ve::computer_rx {

std::string quoted_path(const std::filesystem::path& path) { return settings::debug_quoted(path.string()); }

std::string quoted_paths(const std::vector<std::filesystem::path>& paths) {
  std::string text = "[";
  for (const auto& path : paths) text += (text.size() > 1 ? ", " : "") + quoted_path(path);
  return text + "]";
}

std::string os_error_text(int err) { return fmt::format("{} (os error {})", std::system_category().message(err), err); }

}  // namespace ve::computer_rx
