/*
 * Splits the text in one forward pass: next skips line ends, then calls read_field until no tab
 * follows. The position, line number and expected field count live in the reader, so calls build
 * on one another.
 */
#include "src/computer_rx/lookup_files_reader.hpp"

#include <fmt/format.h>

namespace ve::computer_rx {
namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

void LookupRecordReader::skip_line_ends() {
  // A CR directly before an LF is not counted, so "\r\n\r\n" adds two lines, not four.
  while (at_ < text_.size() && is_line_end(text_[at_])) {
    // CRLF is one line end.
    if (text_[at_] == '\n' || at_ + 1 >= text_.size() || text_[at_ + 1] != '\n') ++line_;
    ++at_;
  }
}

std::string LookupRecordReader::read_field() {
  std::string field;
  if (at_ < text_.size() && text_[at_] == '"') {
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c != '"') {
        if (c == '\n') ++line_;
        field += c;
      } else if (at_ < text_.size() && text_[at_] == '"') {
        field += '"';
        ++at_;
      } else {
        break;
      }
    }
  }
  // Anything after a closing quote, or the whole of an unquoted field, is taken as is.
  while (at_ < text_.size() && text_[at_] != '\t' && !is_line_end(text_[at_])) field += text_[at_++];
  return field;
}

std::expected<std::optional<LookupRecord>, std::string> LookupRecordReader::next() {
  skip_line_ends();
  if (at_ >= text_.size()) return std::nullopt;
  // Taken before the fields are read, because a quoted field may span lines and the error should
  // name where the record starts.
  const std::size_t line = line_;
  LookupRecord record;
  for (;;) {
    record.push_back(read_field());
    if (at_ >= text_.size() || text_[at_] != '\t') break;
    // Stepping over the tab always leads to another field, so "a\t" gives two fields, the second
    // empty.
    ++at_;
  }
  ++records_;
  if (!field_count_) field_count_ = record.size();
  if (record.size() != *field_count_)
    return std::unexpected(
        fmt::format("record {} (line {}): found record with {} fields, but the previous record has {} fields", records_,
                    line, record.size(), *field_count_));
  return record;
}

}  // namespace ve::computer_rx
