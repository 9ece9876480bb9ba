#include "src/prime_rx/csv_reader.hpp"

namespace ve::prime_rx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A NUL byte ends a line too: a writer that adds at its own offset after the file
// was cut back leaves a stretch of them before its row, which must read as blank.
bool ends_line(char c) { return c == '\r' || c == '\n' || c == '\0'; }
bool ends_field(char c) { return c == ',' || ends_line(c); }

}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
}

char CsvReader::take() {
  const char c = text_[at_++];
  if (c == '\n') ++line_;
  return c;
}

bool CsvReader::next(CsvRecord& record) {
  record.position = {record_, line_, at_};
  record.ended_by_line_break = false;
  while (!at_end() && ends_line(text_[at_])) take();
  if (at_end()) {
    record.fields.clear();
    return false;
  }
  // The strings of the last record are reused: most records need no allocation.
  std::size_t count = 0;
  for (;;) {
    if (count == record.fields.size())
      record.fields.emplace_back();
    else
      record.fields[count].clear();
    read_field(record.fields[count++]);
    if (at_end()) break;
    // A separator at the very end still opens one more, empty, field.
    if (take() != ',') {
      record.ended_by_line_break = true;
      break;
    }
  }
  record.fields.resize(count);
  ++record_;
  return true;
}

void CsvReader::read_field(std::string& value) {
  if (!at_end() && text_[at_] == '"') {
    take();
    for (;;) {
      if (at_end()) return;
      const char c = take();
      if (c != '"') {
        value.push_back(c);
      } else if (!at_end() && text_[at_] == '"') {
        value.push_back(take());
      } else {
        break;
      }
    }
  }
  const std::size_t start = at_;
  while (!at_end() && !ends_field(text_[at_])) ++at_;
  value.append(text_.substr(start, at_ - start));
}

}  // namespace ve::prime_rx
