// A strict pull reader over JSON text held in memory, for records whose rules fix
// which values are accepted, the text of every error and the byte it is reported at.
// It reads straight from the text without building values: a record reader asks for
// the next key, the colon, a typed value, or to skip a value it does not know.
//
// Error points: a fault found by looking at a byte counts that byte (a stray
// character, a wrong escape); a value of the wrong kind points at its own last byte,
// or, for an array or object that is not read, at the last byte before it.
// Strings must be UTF-8 and are checked as they are read; outside them the syntax
// allows ASCII only. So a text that reads whole is UTF-8 throughout.
#pragma once
#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ve::json {

struct ReadError {
  std::string message;
  std::size_t line = 1;    // 1 + line feeds before the point
  std::size_t column = 0;  // bytes of that line up to and including the point

  // "{message} at line {line} column {column}"
  std::string text() const;
  bool operator==(const ReadError&) const = default;
};

template <class T = void>
using Read = std::expected<T, ReadError>;

// "i32", "u8", … as the error texts name whole-number types.
template <std::integral T>
constexpr std::string_view whole_type_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}

class Reader {
 public:
  struct Whole {
    bool negative = false;
    std::uint64_t magnitude = 0;  // negative: up to 2^63
  };
  // A number as written: whole when it has neither fraction nor exponent and fits
  // 64 bits (-0 is floating point), else the nearest double.
  struct Number {
    enum class Kind { whole, floating } kind = Kind::whole;
    Whole whole;
    double floating = 0;
  };

  explicit Reader(std::string_view text) noexcept : text_(text) {}

  // Skips white space (space, tab, line feed, carriage return only) and shows the
  // next byte without taking it; nothing at the end of the text.
  std::optional<char> peek_token() noexcept;
  // Takes the byte that peek_token showed.
  void bump() noexcept { ++pos_; }
  std::size_t offset() const noexcept { return pos_; }

  // Members of an object whose '{' was taken: true when a key comes next, false when
  // the '}' does (left in place).
  Read<bool> next_member(bool first) {
    // Inline for the common case, a comma and the next key's quote without white space.
    if (!first && text_.size() - pos_ >= 2 && text_[pos_] == ',' && text_[pos_ + 1] == '"') {
      ++pos_;
      return true;
    }
    return find_next_member(first);
  }
  // The key, escapes resolved; the view lives until the next key or text is read.
  Read<std::string_view> read_key();
  // Takes the key that next_member found when it is written exactly as `key`, which
  // holds no quote, backslash or control character; otherwise leaves it for read_key.
  // A record's keys mostly come in the order it expects, so it tries that one first.
  bool take_key(std::string_view key) noexcept {
    const std::size_t close = pos_ + 1 + key.size();
    if (close >= text_.size() || text_[close] != '"' || text_.compare(pos_ + 1, key.size(), key) != 0) return false;
    pos_ = close + 1;
    return true;
  }
  Read<> read_colon() {
    // Inline likewise when the colon follows at once.
    if (pos_ < text_.size() && text_[pos_] == ':') {
      ++pos_;
      return {};
    }
    return find_colon();
  }
  // Elements of an array whose '[' was taken: true when an element comes next,
  // false when the ']' does (left in place).
  Read<bool> next_element(bool first);

  // Typed values; white space before them is skipped.
  Read<std::string> read_text();
  // The same text borrowed: the view lives until the next key or text is read.
  Read<std::string_view> read_text_view();
  Read<bool> read_flag();
  template <std::integral T>
  Read<T> read_whole();
  // Any number, whole or not; `expected` names the kind in the type error.
  Read<double> read_number(std::string_view expected);
  // A number of any size and form, for readers that decide themselves what fits.
  Read<Number> read_any_number(std::string_view expected);
  // Takes a null and says so, or leaves whatever else stands here.
  Read<bool> take_null();
  // Reads one value of any kind and nesting for its syntax only: nesting costs
  // memory, not stack; lone surrogate escapes and numbers of any size pass.
  Read<> skip_value();

  // The value standing here is read to its end and named: "invalid type: {found},
  // expected {expected}", or the fault met while reading it.
  ReadError invalid_type(std::string_view expected);

  // After a record's members or elements: its closing bracket, or the error of what
  // stands there instead. After the whole document: nothing but white space.
  Read<> close_object();
  Read<> close_array();
  Read<> finish();

  // An error the record finds itself (a repeated key, a missing field, a short
  // array): placed after the white space and the `closer` that follow, if present.
  ReadError record_error(char closer, std::string_view message);
  // Placed at the last byte taken.
  ReadError error_here(std::string_view message) const { return error_at(pos_, message); }

 private:
  Read<bool> find_next_member(bool first);
  Read<> find_colon();
  ReadError error_at(std::size_t cut, std::string_view message) const;
  ReadError peek_error(std::string_view message) const;
  Read<Whole> read_whole_number(std::string_view name);
  ReadError invalid_value(const Whole& n, std::string_view name) const;
  Read<> read_ident(std::string_view rest);
  Read<Number> scan_number(bool convert);
  Read<std::string_view> scan_string(bool decode);
  Read<> decode_escape();
  Read<> skip_escape();
  Read<std::uint16_t> read_hex4();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string scratch_;  // keys and texts that hold escapes
};

template <std::integral T>
Read<T> Reader::read_whole() {
  constexpr auto name = whole_type_name<T>();
  auto n = read_whole_number(name);
  if (!n) return std::unexpected(std::move(n.error()));
  if (n->negative) {
    // magnitude ≤ 2^63: -(magnitude) is representable in 64 bits.
    const auto value = static_cast<std::int64_t>(0 - n->magnitude);
    if (!std::in_range<T>(value)) return std::unexpected(invalid_value(*n, name));
    return static_cast<T>(value);
  }
  if (!std::in_range<T>(n->magnitude)) return std::unexpected(invalid_value(*n, name));
  return static_cast<T>(n->magnitude);
}

}  // namespace ve::json
