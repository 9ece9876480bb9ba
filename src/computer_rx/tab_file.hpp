// The order files of the ComputerRx pharmacy system: one `.TAB` file per ticket,
// one line per prescription item, columns split at tabs. Quotes of either kind
// are removed from the whole text before anything else, names included.
#pragma once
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

// The rows of a file's text: lines split at LF (a CR right before it goes too),
// blank and white-space-only lines skipped, columns split at every tab of the
// untrimmed line and then trimmed.
TabRows split_tab_rows(std::string_view text);

// The whole file read as UTF-8 and split as above; the file is left alone.
// The error is the file system's text.
std::expected<TabRows, std::string> parse_tab_file(const std::filesystem::path& path);

}  // namespace ve::computer_rx
