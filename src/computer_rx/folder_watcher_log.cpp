/*
 * Quotes paths for log lines; the list form puts a comma only after an earlier entry, so no paths
 * give "[]".
 */
#include "src/computer_rx/folder_watcher_log.hpp"

#include "src/text/debug_text.hpp"

namespace ve::computer_rx {

std::string quoted_path(const std::filesystem::path& path) { return text::debug_quoted(path.string()); }

std::string quoted_paths(const std::vector<std::filesystem::path>& paths) {
  std::string text = "[";
  for (const auto& path : paths) text += (text.size() > 1 ? ", " : "") + quoted_path(path);
  return text + "]";
}

}  // namespace ve::computer_rx
