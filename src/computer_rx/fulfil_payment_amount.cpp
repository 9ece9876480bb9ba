#include "src/computer_rx/fulfil_payment_amount.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "src/json/utf8.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAmountField = 24;

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The pharmacy system runs on Windows, where "LORD.TXT" and "LORD.txt" are one
// file; here the exact name wins and any other spelling is taken next.
fs::path lookup_file(std::string_view folder, std::string_view name) {
  fs::path exact = fs::path(folder) / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec))
    if (same_name_ignoring_case(it->path().filename().string(), name)) return it->path();
  return exact;
}

std::expected<std::string, std::string> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("{} (os error {})", std::strerror(errno), errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(fmt::format("{} (os error {})", std::strerror(errno), errno));
  if (!json::is_utf8(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return text;
}

// Tab-separated records with double-quote quoting (a doubled quote inside a quoted
// field is one quote); LF, CR or CRLF end a record; empty lines are skipped; every
// record must have as many fields as the first.
class TabRecords {
 public:
  explicit TabRecords(std::string_view text) : text_(text) {}

  std::expected<std::optional<std::vector<std::string>>, std::string> next() {
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) skip_line_end();
    if (pos_ >= text_.size()) return std::nullopt;
    ++line_;
    std::vector<std::string> fields(1);
    bool quoted = false;
    bool at_field_start = true;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (quoted) {
        ++pos_;
        if (c != '"') fields.back() += c;
        else if (pos_ < text_.size() && text_[pos_] == '"') fields.back() += text_[pos_++];
        else quoted = false;
        continue;
      }
      if (c == '\n' || c == '\r') break;
      ++pos_;
      if (c == '\t') {
        fields.emplace_back();
        at_field_start = true;
        continue;
      }
      if (c == '"' && at_field_start) quoted = true;
      else fields.back() += c;
      at_field_start = false;
    }
    if (pos_ < text_.size()) skip_line_end();
    ++record_;
    if (!width_) width_ = fields.size();
    if (fields.size() != *width_)
      return std::unexpected(fmt::format("CSV error: record {} (line {}): found record with {} fields, but the previous "
                                         "record has {} fields",
                                         record_ - 1, line_, fields.size(), *width_));
    return fields;
  }

 private:
  void skip_line_end() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
  std::size_t record_ = 0;
  std::optional<std::size_t> width_;
};

// Quotes of either kind are not part of the values the pharmacy system means.
std::string unquoted(std::string field) {
  std::erase_if(field, [](char c) { return c == '"' || c == '\''; });
  return field;
}

}  // namespace

std::expected<std::string, std::string> get_payment_amount(std::string_view ticket, std::string_view system_folder) {
  auto text = read_whole(lookup_file(system_folder, "LORD.txt"));
  if (!text) return std::unexpected(text.error());
  TabRecords records(*text);
  while (true) {
    auto record = records.next();
    if (!record) return std::unexpected(record.error());
    if (!*record) return std::string("0.0");
    const auto& fields = **record;
    if (unquoted(fields[0]) != ticket) continue;
    return fields.size() > kAmountField ? unquoted(fields[kAmountField]) : std::string();
  }
}

}  // namespace ve::computer_rx
