// The order files of the ComputerRx pharmacy system: one `.TAB` file per ticket,
// one line per prescription item, columns split at tabs. Quotes of either kind
// are removed from the whole text before anything else, names included.
#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ve::computer_rx {

using TabRow = std::vector<std::string>;
using TabRows = std::vector<TabRow>;

// The text with every " and ' removed.
std::string strip_quote_chars(std::string_view text);

// No order reads a column past these, so a row keeps no more: a line of a
// million tabs costs what a line of sixteen does.
inline constexpr std::size_t kKeptColumns = 16;

// A ticket's file holds a few lines; one larger than this is not read at all.
inline constexpr std::size_t tab_file_limit = std::size_t{16} << 20;

// The rows of a file's text: lines split at LF (a CR right before it goes too),
// blank and white-space-only lines skipped, columns split at every tab of the
// untrimmed line and then trimmed, the first kKeptColumns of each kept.
TabRows split_tab_rows(std::string_view text);

struct TabFileRefusal {
  std::string text;
  bool too_large = false;  // reading it again will not help
};

// The whole file read as UTF-8 and split as above; the file is left alone.
// The text is the file system's, or says the file is over tab_file_limit.
std::expected<TabRows, TabFileRefusal> parse_tab_file(const std::filesystem::path& path);

}  // namespace ve::computer_rx
