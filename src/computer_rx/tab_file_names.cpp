/*
 * Finds files by name without regard to ASCII case, trying the name as written before it scans the
 * folder.
 */
#include "src/computer_rx/tab_file_names.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool same_name_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

fs::path resolve_in_folder(std::string_view folder, std::string_view name) {
  fs::path joined(std::string(folder) + "/" + std::string(name));
  std::error_code ec;
  // symlink_status does not follow a link, so a link whose target is missing still counts as the
  // existing name.
  if (fs::exists(fs::symlink_status(joined, ec))) return joined;
  std::optional<fs::path> found;
  fs::directory_iterator it(joined.parent_path(), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    if (!same_name_ignoring_ascii_case(entry.filename().string(), name)) continue;
    // Directory order is unspecified; keeping the smallest name makes the choice the same on each
    // call.
    if (!found || entry.filename() < found->filename()) found = entry;
  }
  return found.value_or(joined);
}

bool is_tab_file_path(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // ".tab" has its last dot at 0 and is refused, while "a.b.TAB" matches.
  if (dot == std::string::npos || dot == 0) return false;
  return same_name_ignoring_ascii_case(std::string_view(name).substr(dot + 1), "tab");
}

}  // namespace ve::computer_rx
