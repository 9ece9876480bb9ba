// The records of the pharmacy system's lookup files (LORD.txt, LCUSTOMER.txt):
// tab-separated, no header line, a field may be enclosed in double quotes (a
// doubled quote inside stands for one), records end at LF, CR or CRLF, empty lines
// are skipped. Every record must have as many fields as the first; a record that
// differs is an error when the reading reaches it, so a search that ends earlier
// never sees it. Fields come back exactly as written.
#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ve::computer_rx {

using LookupRecord = std::vector<std::string>;

class LookupRecordReader {
 public:
  // The text must outlive the reader.
  explicit LookupRecordReader(std::string_view text) : text_(text) {}

  // The next record, nothing at the end, or the error of a record whose field
  // count differs from the first record's.
  std::expected<std::optional<LookupRecord>, std::string> next();

 private:
  std::string read_field();
  void skip_line_ends();

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t records_ = 0;
  std::optional<std::size_t> field_count_;
};

}  // namespace ve::computer_rx
