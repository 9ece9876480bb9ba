// Splits CSV text into records the way the PrimeRx pharmacy system's files are
// read: "," between fields, a record ends at CR, LF or CR LF, empty lines are
// skipped, a field that starts with a double quote is quoted (a doubled quote
// inside stands for one, anything after the closing quote is added as is, an
// unclosed quote runs to the end), no escapes, no comments, nothing trimmed.
//
// Positions count the way error texts show them: records from 0, lines from 1 by
// the LF bytes read so far, bytes from 0 including a byte-order mark. A record
// ends at its CR, so in a CR LF file the next record's reading, and position,
// begins at the LF.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ve::prime_rx {

struct CsvPosition {
  std::uint64_t record = 0;
  std::uint64_t line = 1;
  std::uint64_t byte = 0;
};

struct CsvRecord {
  CsvPosition position;  // where the reading of this record began
  std::vector<std::string> fields;
  bool ended_by_line_break = false;  // false for a last record the text ends inside
};

class CsvReader {
 public:
  // The text must outlive the reader; a leading UTF-8 byte-order mark is skipped.
  explicit CsvReader(std::string_view text);

  // The next record into `record`; false at the end of the text.
  bool next(CsvRecord& record);

 private:
  bool at_end() const { return at_ >= text_.size(); }
  char take();
  void read_field(std::string& value);

  std::string_view text_;
  std::size_t at_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t record_ = 0;
};

}  // namespace ve::prime_rx
