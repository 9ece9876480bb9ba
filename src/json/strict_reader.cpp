/*
 * Reads JSON values one at a time out of a text, checking the grammar as it goes and building no
 * tree. One position, pos_, moves forward through text_; peek_token stops it at the next token,
 * and the readers choose their path from that byte. The caller keeps the order: next member, key,
 * colon, value, and after the last one the close call, which takes the bracket the others leave
 * standing. Decoded strings come back as views of the input, or of scratch_ when they held
 * escapes. Errors carry a line and column, so how far pos_ has moved when one is made is part of
 * the result.
 */
#include "src/json/strict_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "src/json/found_text.hpp"
#include "src/text/hex_digit.hpp"
#include "src/text/utf8.hpp"

namespace ve::json {
namespace {

using text::hex_value;

// The end-of-text messages name what was still awaited, not the innermost container: after a comma
// in an object or array the text ends "while parsing a value".
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr std::string_view kKeyMustBeString = "key must be a string";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kEndOfHexEscape = "unexpected end of hex escape";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kNotUtf8 = "invalid UTF-8 in a string";

// Just the four white space characters of JSON; std::isspace would also let vertical tab and form
// feed through.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Eight bytes of a string with no quote, backslash, control character or byte above
// 0x7F among them.
bool plain_word(const char* bytes) {
  // Subtracting one from each byte borrows into the high bit of a byte that was zero. With c =
  // '"', a byte 0x22 gives x = 0x00, then 0xFF, and its high bit survives the masks. A borrow can
  // also mark the byte above a true match, which does no harm because the answer is just whether
  // any byte matched.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto has_byte = [&](char c) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHigh) != 0;
  };
  // The same borrow finds bytes below 0x20: 0x0A - 0x20 leaves 0xEA, high bit set, while 0x41 -
  // 0x20 leaves 0x21. Bytes above 0x7F are masked out by ~word, so the return tests them
  // separately.
  const bool has_control = ((word - kOnes * 0x20) & ~word & kHigh) != 0;
  return !(word & kHigh) && !has_control && !has_byte('"') && !has_byte('\\');
}

// How many of the `n` bytes at `p` come before a quote, a backslash, a control
// character or a byte above 0x7F: the plain ASCII run of a string, looked at sixteen
// or eight bytes at a time (the values are short, so the cost per string counts).
// UTF-8 beyond ASCII is checked where the run stops, so a line is walked once.
std::size_t plain_run(const char* p, std::size_t n) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  // The remaining length is compared, so a load never reaches past the n bytes; the load is the
  // unaligned one because a string may start anywhere.
  for (; n - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // SSE2 has no unsigned less-than for bytes: the minimum of a byte and 0x1F equals the byte
    // exactly when it is at most 0x1F.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, last_control), bytes);
    // The bytes themselves give their high bits to the mask.
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                      _mm_or_si128(control, bytes));
    // Bit k of the mask belongs to byte k, so the count of trailing zeros is the offset of the
    // first stopping byte in this block.
    if (const int mask = _mm_movemask_epi8(stop)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (n - i >= sizeof(std::uint64_t) && plain_word(p + i)) i += sizeof(std::uint64_t);
  // Handles the last few bytes, and also finds the exact place inside a word that plain_word
  // refused without saying where.
  for (; i < n; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    if (b == '"' || b == '\\' || b < 0x20 || b > 0x7F) break;
  }
  return i;
}

// from_chars reports both overflow and underflow as out of range; a nonzero number
// whose first significant digit stands above the units overflowed.
bool overflows(std::string_view number) {
  // Expects a number whose grammar scan_number has already checked, so the indexing after 'e'
  // needs no further bounds checks. 1e400 gives magnitude 1 and exponent 400, sum 401, an
  // overflow; 0.001e-400 gives -2 and -400, sum -402, an underflow.
  std::size_t i = number.front() == '-' ? 1 : 0;
  long long magnitude = 0;  // decimal exponent of the first significant digit, plus one
  bool significant = false;
  for (; i < number.size() && is_digit(number[i]); ++i) {
    significant = significant || number[i] != '0';
    if (significant) ++magnitude;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && is_digit(number[i]); ++i) {
      if (significant) continue;
      if (number[i] != '0')
        significant = true;
      else
        --magnitude;
    }
  }
  long long exponent = 0;
  if (i < number.size()) {  // e or E
    ++i;
    const bool negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    // The cap keeps a very long exponent from overflowing the long long; its exact value no longer
    // matters at that size.
    for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

}  // namespace

std::string ReadError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// `cut` bytes have been looked at; the point is the last of them. A point that is
// itself a line feed still belongs to the line it ends.
ReadError Reader::error_at(std::size_t cut, std::string_view message) const {
  if (cut == 0) return {std::string(message), 1, 0};
  const auto before = text_.substr(0, cut - 1);
  const auto last_feed = before.rfind('\n');
  const std::size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  const auto feeds = std::count(before.begin(), before.end(), '\n');
  return {std::string(message), 1 + static_cast<std::size_t>(feeds), cut - line_start};
}

// Points at the byte about to be read without taking it; at the end of the text it stays on the
// last byte.
ReadError Reader::peek_error(std::string_view message) const {
  return error_at(std::min(pos_ + 1, text_.size()), message);
}

std::optional<char> Reader::peek_token() noexcept {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  // The end is nullopt, not a character, so a zero byte in the text is still seen as a token. The
  // token itself is not taken: each caller bumps past it once it has accepted it.
  if (pos_ == text_.size()) return std::nullopt;
  return text_[pos_];
}

// True leaves pos_ on the opening quote of a key, which read_key then takes; false leaves it on
// the '}' for close_object. With `first` no comma is looked for, so "{," fails as a key that is
// not a string.
Read<bool> Reader::find_next_member(bool first) {
  auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofObject));
  if (*c == '}') return false;
  if (!first) {
    if (*c != ',') return std::unexpected(peek_error(kExpectedObjectCommaOrEnd));
    bump();
    c = peek_token();
    if (!c) return std::unexpected(peek_error(kEofValue));
    if (*c == '}') return std::unexpected(peek_error(kTrailingComma));
  }
  if (*c != '"') return std::unexpected(peek_error(kKeyMustBeString));
  return true;
}

Read<std::string_view> Reader::read_key() {
  bump();  // the opening quote that next_member found
  // A key with escapes lives in scratch_ and is overwritten by the next decoded string, so it has
  // to be used or copied before a text value is read.
  return scan_string(true);
}

Read<> Reader::find_colon() {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofObject));
  if (*c != ':') return std::unexpected(peek_error(kExpectedColon));
  bump();
  return {};
}

// Like find_next_member, but true leaves pos_ on the first byte of the element unchecked: in "[,"
// it is the element's own reader that refuses the comma.
Read<bool> Reader::next_element(bool first) {
  auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofList));
  if (*c == ']') return false;
  if (first) return true;
  if (*c != ',') return std::unexpected(peek_error(kExpectedListCommaOrEnd));
  bump();
  c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofValue));
  if (*c == ']') return std::unexpected(peek_error(kTrailingComma));
  return true;
}

Read<std::string> Reader::read_text() {
  auto text = read_text_view();
  if (!text) return std::unexpected(std::move(text.error()));
  // Copied, so unlike the result of read_text_view it outlives the next read.
  return std::string(*text);
}

Read<std::string_view> Reader::read_text_view() {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofValue));
  if (*c != '"') return std::unexpected(invalid_type("a string"));
  bump();
  return scan_string(true);
}

Read<bool> Reader::read_flag() {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofValue));
  if (*c != 't' && *c != 'f') return std::unexpected(invalid_type("a boolean"));
  // `c` is a copy of the byte, so it can still be asked after the position has moved on.
  bump();
  const bool value = *c == 't';
  if (auto ident = read_ident(value ? "rue" : "alse"); !ident) return std::unexpected(std::move(ident.error()));
  return value;
}

Read<double> Reader::read_number(std::string_view expected) {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofValue));
  if (*c != '-' && !is_digit(*c)) return std::unexpected(invalid_type(expected));
  auto n = scan_number(true);
  if (!n) return std::unexpected(std::move(n.error()));
  if (n->kind == Number::Kind::floating) return n->floating;
  // Whole numbers are accepted where a floating one is wanted; above 2^53 they may round, as
  // 9007199254740993 becomes 9007199254740992.
  const auto magnitude = static_cast<double>(n->whole.magnitude);
  return n->whole.negative ? -magnitude : magnitude;
}

Read<Reader::Number> Reader::read_any_number(std::string_view expected) {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofValue));
  if (*c != '-' && !is_digit(*c)) return std::unexpected(invalid_type(expected));
  return scan_number(true);
}

Read<Reader::Whole> Reader::read_whole_number(std::string_view name) {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofValue));
  if (*c != '-' && !is_digit(*c)) return std::unexpected(invalid_type(name));
  auto n = scan_number(true);
  if (!n) return std::unexpected(std::move(n.error()));
  // Decided by how the number is written, not by its value: 1.0, 1e2 and -0 are refused here, as
  // is an integer too large for 64 bits.
  if (n->kind == Number::Kind::floating) {
    return std::unexpected(error_here(invalid_type_text(found_float(n->floating), name)));
  }
  return n->whole;
}

// For a number that read well as a Whole but does not fit the type wanted; the text shows it with
// its sign.
ReadError Reader::invalid_value(const Whole& n, std::string_view name) const {
  return error_here(invalid_value_text(found_integer(n.negative, n.magnitude), name));
}

Read<bool> Reader::take_null() {
  const auto c = peek_token();
  // The end of the text is also "no null" and no error here; the read that follows reports it.
  // Once an 'n' is seen, anything but null is an error, since no other value starts with it.
  if (!c || *c != 'n') return false;
  bump();
  if (auto ident = read_ident("ull"); !ident) return std::unexpected(std::move(ident.error()));
  return true;
}

// Reads the unexpected value in order to describe it, so a value that is itself malformed yields
// its own error instead: "nul" ends as an end-of-text error. A 5 where a string is wanted gives
// "invalid type: integer `5`, expected a string".
ReadError Reader::invalid_type(std::string_view expected) {
  const auto c = peek_token();
  if (!c) return peek_error(kEofValue);
  std::string found;
  switch (*c) {
    case 'n':
    case 't':
    case 'f': {
      bump();
      const std::string_view rest = *c == 'n' ? "ull" : *c == 't' ? "rue" : "alse";
      if (auto ident = read_ident(rest); !ident) return std::move(ident.error());
      found = *c == 'n' ? std::string(found_null) : found_boolean(*c == 't');
      break;
    }
    case '"': {
      bump();
      auto text = scan_string(true);
      if (!text) return std::move(text.error());
      found = found_string(*text);
      break;
    }
    // Arrays and objects are named by kind alone and their bracket is not taken, so the error
    // stands before the container, while for scalars it stands after the value.
    case '[':
      found = found_sequence;
      break;
    case '{':
      found = found_map;
      break;
    default: {
      if (*c != '-' && !is_digit(*c)) return peek_error(kExpectedValue);
      auto n = scan_number(true);
      if (!n) return std::move(n.error());
      found = n->kind == Number::Kind::floating ? found_float(n->floating)
                                                : found_integer(n->whole.negative, n->whole.magnitude);
    }
  }
  return error_here(invalid_type_text(found, expected));
}

Read<> Reader::close_object() {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofObject));
  if (*c == '}') {
    bump();
    return {};
  }
  // After a whole body has been read, a comma here is one too many. read_record_over also calls
  // this after a failure inside, where the result is dropped in favour of the first error.
  return std::unexpected(peek_error(*c == ',' ? kTrailingComma : kTrailingCharacters));
}

Read<> Reader::close_array() {
  const auto c = peek_token();
  if (!c) return std::unexpected(peek_error(kEofList));
  if (*c == ']') {
    bump();
    return {};
  }
  // An array with more elements than the record has fields ends up here: [1,2,3] for two fields
  // takes the comma and reports trailing characters at the 3. If the text ends after the comma,
  // `after` is nullopt, which differs from ']' and gives the same message.
  if (*c == ',') {
    bump();
    const auto after = peek_token();
    return std::unexpected(peek_error(after == ']' ? kTrailingComma : kTrailingCharacters));
  }
  return std::unexpected(peek_error(kTrailingCharacters));
}

Read<> Reader::finish() {
  // White space at the end is passed over by peek_token; any other byte is an error.
  if (peek_token()) return std::unexpected(peek_error(kTrailingCharacters));
  return {};
}

ReadError Reader::record_error(char closer, std::string_view message) {
  // Takes the closing bracket when it comes next, so that a missing field is reported past the end
  // of the record. The close call made afterwards may then fail or take an outer bracket, which is
  // harmless as the first error wins.
  if (peek_token() == closer) bump();
  return error_here(message);
}

Read<> Reader::skip_value() {
  // A stack on the heap in place of recursion: deep nesting costs one byte per level and cannot
  // exhaust the call stack.
  std::string open;  // the brackets of the containers we are inside
  for (;;) {
    // One value, or the opening bracket of one.
    const auto c = peek_token();
    if (!c) return std::unexpected(peek_error(kEofValue));
    // Stays false for a scalar. Right after an opening bracket the container may close at once,
    // but a comma is not yet allowed.
    bool opened = false;
    switch (*c) {
      case 'n':
      case 't':
      case 'f': {
        bump();
        if (auto ident = read_ident(*c == 'n' ? "ull" : *c == 't' ? "rue" : "alse"); !ident) return ident;
        break;
      }
      case '"': {
        bump();
        // Strings and numbers are checked for form alone: 1e999 passes here although read_number
        // refuses it.
        if (auto text = scan_string(false); !text) return std::unexpected(std::move(text.error()));
        break;
      }
      case '[':
      case '{':
        bump();
        open += *c;
        opened = true;
        break;
      default:
        if (*c != '-' && !is_digit(*c)) return std::unexpected(peek_error(kExpectedValue));
        if (auto n = scan_number(false); !n) return std::unexpected(std::move(n.error()));
    }
    // Close what ends here; stop at the start of the next member or element.
    bool after_value = !opened;
    // Runs once per closing bracket that follows. For [1,{}] the comma after 1 leaves the loop to
    // read the next value; then '}' pops the object, ']' pops the array, and the empty stack ends
    // the skip.
    for (;;) {
      if (open.empty()) return {};
      const char frame = open.back();
      const auto d = peek_token();
      if (!d) return std::unexpected(peek_error(frame == '[' ? kEofList : kEofObject));
      if (after_value && *d == ',') {
        bump();
        // What follows the comma is not looked at here, so a trailing comma fails at the next
        // step: as "expected value" in an array, as a key that is not a string in an object.
        break;
      }
      if (*d == (frame == '[' ? ']' : '}')) {
        bump();
        open.pop_back();
        after_value = true;
        continue;
      }
      if (after_value) {
        return std::unexpected(peek_error(frame == '[' ? kExpectedListCommaOrEnd : kExpectedObjectCommaOrEnd));
      }
      break;
    }
    // `open` cannot be empty here, as the loop above returns in that case. In an object the key
    // and colon are passed now, so that the outer loop always starts at a value.
    if (open.back() == '{') {
      const auto k = peek_token();
      if (!k) return std::unexpected(peek_error(kEofObject));
      if (*k != '"') return std::unexpected(peek_error(kKeyMustBeString));
      bump();
      if (auto key = scan_string(false); !key) return std::unexpected(std::move(key.error()));
      if (auto colon = read_colon(); !colon) return colon;
    }
  }
}

Read<> Reader::read_ident(std::string_view rest) {
  // The first letter has been taken by the caller. A wrong letter is taken before the error is
  // made, so the position includes it; what follows the word is left to the next read.
  for (const char expected : rest) {
    if (pos_ == text_.size()) return std::unexpected(error_here(kEofValue));
    if (text_[pos_++] != expected) return std::unexpected(error_here(kExpectedIdent));
  }
  return {};
}

// Needs pos_ on a '-' or a digit, which the callers have checked. First the grammar is walked,
// then the same bytes are converted, so from_chars sees nothing but well-formed numbers.
Read<Reader::Number> Reader::scan_number(bool convert) {
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ == text_.size()) return std::unexpected(error_here(kEofValue));
  if (text_[pos_] == '0') {
    ++pos_;
    // A leading zero stands alone: 01 is invalid, while 0, 0.5 and 0e1 go on.
    if (pos_ < text_.size() && is_digit(text_[pos_])) return std::unexpected(peek_error(kInvalidNumber));
  } else if (is_digit(text_[pos_])) {
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  } else {
    ++pos_;
    return std::unexpected(error_here(kInvalidNumber));
  }
  const std::size_t whole_end = pos_;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (pos_ == text_.size()) return std::unexpected(peek_error(kEofValue));
    if (!is_digit(text_[pos_])) return std::unexpected(peek_error(kInvalidNumber));
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ == text_.size()) return std::unexpected(error_here(kEofValue));
    if (!is_digit(text_[pos_])) {
      ++pos_;
      return std::unexpected(error_here(kInvalidNumber));
    }
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  // The empty Number just signals success; skip_value does not look at it.
  if (!convert) return Number{};

  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  if (whole_end == pos_) {
    // No fraction, no exponent: whole when it fits 64 bits; -0 is floating point.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(first + (negative ? 1 : 0), last, magnitude);
    // A negative number may go down to -2^63, a positive one up to 2^64 - 1. Thus
    // -9223372036854775808 stays whole, while -9223372036854775809 and 18446744073709551616 fall
    // through and become doubles.
    const bool fits = ec == std::errc{} && (!negative || (magnitude != 0 && magnitude <= (1ULL << 63)));
    if (fits) return Number{Number::Kind::whole, {negative, magnitude}, 0};
  }
  double value = 0;
  // from_chars leaves `value` untouched when out of range, so the two cases are told apart here:
  // 1e400 is an error, while 1e-400 becomes 0.0 and -1e-400 becomes -0.0.
  if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
    if (overflows(text_.substr(start, pos_ - start))) return std::unexpected(error_here(kNumberOutOfRange));
    value = negative ? -0.0 : 0.0;
  }
  return Number{Number::Kind::floating, {}, value};
}

// After the opening quote. With `decode` the escapes are resolved and checked in
// full; the text is borrowed from the input when it holds none. Without it the
// string is only passed over, and any four hex digits make a \u escape.
Read<std::string_view> Reader::scan_string(bool decode) {
  // `start` marks the piece of input not yet copied. For a\tb the piece "a" goes to scratch_ at
  // the backslash, decode_escape adds the tab, and "b" is added at the closing quote.
  std::size_t start = pos_;
  bool copied = false;
  // Ends the life of an earlier view into scratch_. A skipped string leaves scratch_ alone, so a
  // key handed to `other` in read_members lasts while its value is skipped.
  if (decode) scratch_.clear();
  for (;;) {
    pos_ += plain_run(text_.data() + pos_, text_.size() - pos_);
    if (pos_ == text_.size()) return std::unexpected(error_here(kEofString));
    const char b = text_[pos_];
    if (b == '"') {
      // Without `decode` and with escapes this is just the piece after the last escape, which
      // skip_value ignores.
      std::string_view result = text_.substr(start, pos_ - start);
      if (copied) {
        scratch_.append(result);
        result = scratch_;
      }
      ++pos_;
      return result;
    }
    if (b == '\\') {
      if (decode) {
        scratch_.append(text_.substr(start, pos_ - start));
        copied = true;
      }
      ++pos_;
      if (auto escape = decode ? decode_escape() : skip_escape(); !escape) return std::unexpected(escape.error());
      start = pos_;
      continue;
    }
    if (static_cast<unsigned char>(b) > 0x7F) {
      const auto decoded = text::decode_utf8(text_.substr(pos_));
      if (decoded.well_formed) {
        // `start` does not move, so the sequence stays part of the pending piece and is copied
        // with it, if at all.
        pos_ += decoded.length;
        continue;
      }
      ++pos_;
      return std::unexpected(error_here(kNotUtf8));
    }
    // The other stops of plain_run are handled above, so this byte is a control character.
    ++pos_;
    return std::unexpected(error_here(kControlCharacter));
  }
}

Read<> Reader::decode_escape() {
  if (pos_ == text_.size()) return std::unexpected(error_here(kEofString));
  // The letters accepted here and in skip_escape must stay the same, or a string would be valid
  // when read and invalid when skipped.
  switch (text_[pos_++]) {
    case '"':
      scratch_ += '"';
      return {};
    case '\\':
      scratch_ += '\\';
      return {};
    case '/':
      scratch_ += '/';
      return {};
    case 'b':
      scratch_ += '\b';
      return {};
    case 'f':
      scratch_ += '\f';
      return {};
    case 'n':
      scratch_ += '\n';
      return {};
    case 'r':
      scratch_ += '\r';
      return {};
    case 't':
      scratch_ += '\t';
      return {};
    case 'u':
      break;
    default:
      return std::unexpected(error_here(kInvalidEscape));
  }
  const auto first = read_hex4();
  if (!first) return std::unexpected(first.error());
  std::uint32_t cp = *first;
  // The second half of a surrogate pair cannot come first.
  if (cp >= 0xDC00 && cp <= 0xDFFF) return std::unexpected(error_here(kLoneSurrogate));
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (const char expected : {'\\', 'u'}) {
      if (pos_ == text_.size()) return std::unexpected(error_here(kEofString));
      if (text_[pos_++] != expected) return std::unexpected(error_here(kEndOfHexEscape));
    }
    const auto second = read_hex4();
    if (!second) return std::unexpected(second.error());
    if (*second < 0xDC00 || *second > 0xDFFF) return std::unexpected(error_here(kLoneSurrogate));
    cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00u);
  }
  text::append_utf8(scratch_, static_cast<char32_t>(cp));
  return {};
}

Read<> Reader::skip_escape() {
  if (pos_ == text_.size()) return std::unexpected(error_here(kEofString));
  switch (text_[pos_++]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return {};
    case 'u': {
      // The value is dropped, so a lone surrogate passes in a skipped string.
      if (auto hex = read_hex4(); !hex) return std::unexpected(hex.error());
      return {};
    }
    default:
      return std::unexpected(error_here(kInvalidEscape));
  }
}

Read<std::uint16_t> Reader::read_hex4() {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return std::unexpected(error_here(kEofString));
  }
  std::uint16_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(text_[pos_++]);
    if (digit < 0) return std::unexpected(error_here(kInvalidEscape));
    // The first digit is the highest: 00e9 runs through 0, 0, 14 and 14 * 16 + 9 = 233. Four
    // digits reach at most 0xFFFF, which fits the type.
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

}  // namespace ve::json
