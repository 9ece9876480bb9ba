/*
 * Reads a file in one go, refuses it if it is too large or not UTF-8, then strips quotes and cuts
 * the text into rows and columns. The splitting works on views into the text and copies just the
 * columns it keeps.
 */
#include "src/computer_rx/tab_file.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "src/platform/files/whole_file.hpp"
#include "src/platform/os_error.hpp"
#include "src/text/utf8.hpp"
#include "src/text/white_space.hpp"

namespace ve::computer_rx {
namespace {

bool is_blank(std::string_view line) { return text::trim_white_space(line).empty(); }

TabRow split_columns(std::string_view line) {
  TabRow row;
  for (;;) {
    const auto tab = line.find('\t');
    // The column is stored before the test for an end, so a line without tabs gives one column and
    // "T1<tab>" gives two, the second empty.
    row.emplace_back(text::trim_white_space(line.substr(0, tab)));
    if (tab == std::string_view::npos || row.size() == kKeptColumns) return row;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::string strip_quote_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Both quotes are single ASCII bytes, which do not occur inside a multi-byte UTF-8 character, so
  // removing them bytewise keeps valid text valid.
  for (char c : text)
    if (c != '"' && c != '\'') out += c;
  return out;
}

TabRows split_tab_rows(std::string_view text) {
  TabRows rows;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A last line without LF takes all that is left, which ends the loop.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!is_blank(line)) rows.push_back(split_columns(line));
  }
  return rows;
}

std::expected<TabRows, TabFileRefusal> parse_tab_file(const std::filesystem::path& path) {
  auto text = platform::read_whole_file(path, tab_file_limit);
  if (!text && text.error().code == EFBIG)
    return std::unexpected(TabFileRefusal{
        fmt::format("the file is larger than {} MiB, far more than an order holds: it is not read and is left as it is",
                    tab_file_limit >> 20),
        true});
  if (!text) return std::unexpected(TabFileRefusal{platform::os_error_text(text.error().code)});
  if (!text::is_utf8(*text)) return std::unexpected(TabFileRefusal{"stream did not contain valid UTF-8"});
  return split_tab_rows(strip_quote_chars(*text));
}

}  // namespace ve::computer_rx
