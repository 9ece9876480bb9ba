#include "src/prime_rx/csv_writer.hpp"

namespace ve::prime_rx {
namespace {

// A NUL byte ends a line for the reader, as line breaks do.
constexpr std::string_view kQuoted(",\"\r\n\0", 5);

void append_field(std::string& out, std::string_view value) {
  if (value.find_first_of(kQuoted) == std::string_view::npos) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

void append_csv_record(std::string& out, std::span<const std::string_view> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_field(out, fields[i]);
  }
  out.push_back('\n');
}

}  // namespace ve::prime_rx
