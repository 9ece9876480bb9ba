/*
 * Turns a result row into a JSON object by visiting each present value with ToJson and giving each
 * NULL a form chosen by its column type. Kinds with a JSON counterpart become numbers, booleans or
 * strings; the rest become nested texts, where datetimeoffset builds on datetime2 and that on date
 * and time. The row is taken by value, so its strings can be moved into the result.
 */
#include "src/db/sql_server/row_json.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ve::db {
namespace {

using namespace sql_server;
using nlohmann::ordered_json;

// JSON has no number for NaN or infinity, so these become null.
ordered_json finite(double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); }

std::string unicode_escape(std::uint32_t c) {
  // The longest result, eight hex digits with the wrapping and the terminator, takes 13 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "\\u{%x}", c);
  return text;
}

// Code points written as \u{…} in a quoted string: controls, other characters that do
// not print (format characters, separators, non-characters) and the combining marks.
bool escaped(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x483 && c <= 0x489) || (c >= 0x591 && c <= 0x5BD) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF;
}

// Decodes one UTF-8 sequence at `i`; a byte that starts none stands for itself.
std::uint32_t next_code_point(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the string is treated like a lone byte, so the reads below
  // stay inside it.
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return b;
  }
  // The mask keeps the lead byte's payload: for C3 A9, extra is 1, C3 & 1F is 3, and (3 << 6) | 29
  // hex gives E9.
  std::uint32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += extra + 1;
  return c;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  // next_code_point advances `i`, by at least one byte each time, so the loop has no step of its
  // own.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const std::uint32_t c = next_code_point(s, i);
    // The short escapes come first because escaped() also matches NUL, tab, CR and LF; each
    // `continue` moves the outer loop on to the next character.
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\0':
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      default:
        break;
    }
    if (escaped(c))
      out += unicode_escape(c);
    else
      out.append(s, start, i - start);
  }
  return out + "\"";
}

std::string date_text(const Date& d) { return "Date(" + std::to_string(d.days) + ")"; }

std::string time_text(const Time& t) {
  return "Time { increments: " + std::to_string(t.increments) + ", scale: " + std::to_string(t.scale) + " }";
}

std::string datetime2_text(const DateTime2& v) {
  return "DateTime2 { date: " + date_text(v.date) + ", time: " + time_text(v.time) + " }";
}

std::string guid_text(const Guid& g) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < g.bytes.size(); ++i) {
    // Dashes before these bytes give the 8-4-4-4-12 digit grouping; the bytes are already in
    // display order, so none are swapped.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[g.bytes[i] >> 4];
    out += digits[g.bytes[i] & 0xF];
  }
  return out;
}

// An empty value gives "Binary(Some([]))", which stays distinct from the NULL text "Binary(None)".
std::string binary_text(const std::vector<std::uint8_t>& bytes) {
  std::string out = "Binary(Some([";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(bytes[i]);
  }
  return out + "]))";
}

// std::visit picks the overload by the alternative held, so a kind added to Value needs its own
// here.
struct ToJson {
  ordered_json operator()(std::int64_t v) const { return v; }
  ordered_json operator()(double v) const { return finite(v); }
  ordered_json operator()(float v) const { return finite(static_cast<double>(v)); }
  // 123400 becomes 12.34 and -15000 becomes -1.5.
  ordered_json operator()(const Money& v) const { return static_cast<double>(v.ten_thousandths) / 10000; }
  ordered_json operator()(const Decimal& v) const { return finite(std::strtod(v.digits.c_str(), nullptr)); }
  ordered_json operator()(bool v) const { return v; }
  // The non-const reference lets the text be moved out, which is why sql_row_to_json visits a
  // mutable value.
  ordered_json operator()(std::string& v) const { return std::move(v); }
  ordered_json operator()(const Guid& v) const { return guid_text(v); }
  ordered_json operator()(const std::vector<std::uint8_t>& v) const { return binary_text(v); }
  ordered_json operator()(const Xml& v) const {
    return "Xml(Some(XmlData { data: " + quoted(v.text) + ", schema: None }))";
  }
  ordered_json operator()(const Date& v) const { return date_text(v); }
  ordered_json operator()(const Time& v) const { return time_text(v); }
  ordered_json operator()(const DateTime& v) const {
    return "DateTime { days: " + std::to_string(v.days) + ", seconds_fragments: " + std::to_string(v.fragments) + " }";
  }
  // The last number counts minutes here, not 1/300 s: 10:30 is 630, where DateTime would give
  // 11340000.
  ordered_json operator()(const SmallDateTime& v) const {
    return "SmallDateTime { days: " + std::to_string(v.days) + ", seconds_fragments: " + std::to_string(v.minutes) +
           " }";
  }
  ordered_json operator()(const DateTime2& v) const { return datetime2_text(v); }
  // The date and time printed are UTC: 10:30 at -05:00 shows the increments of 15:30 with offset
  // -300.
  ordered_json operator()(const DateTimeOffset& v) const {
    return "DateTimeOffset { datetime2: " + datetime2_text(v.utc) + ", offset: " + std::to_string(v.offset_minutes) +
           " }";
  }
};

ordered_json null_of(SqlType type) {
  if (type == SqlType::Binary) return "Binary(None)";
  if (type == SqlType::Xml) return "Xml(None)";
  return nullptr;
}

}  // namespace

ordered_json sql_row_to_json(Row row) {
  ordered_json object = ordered_json::object();
  // Stops at the shorter of values and columns, so neither index can run past its end.
  for (std::size_t i = 0; i < row.values.size() && i < row.columns->size(); ++i) {
    const Column& column = (*row.columns)[i];
    auto& value = row.values[i];
    object[column.name] = value ? std::visit(ToJson{}, *value) : null_of(column.type);
  }
  return object;
}

}  // namespace ve::db
