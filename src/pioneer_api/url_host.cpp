/*
 * Brings the host of a URL into one ASCII spelling, so that hosts written differently can be
 * compared as text. A bracketed host is parsed into eight IPv6 pieces and written out again. Any
 * other is percent-decoded, made valid UTF-8, converted to ASCII and checked for forbidden
 * characters, and is then read as IPv4 if its last part looks like a number. Failures come back as
 * short reasons.
 */
#include "src/pioneer_api/url_host.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "src/platform/net/idna.hpp"
#include "src/platform/text_encoding.hpp"
#include "src/text/hex_digit.hpp"

namespace ve::pioneer_api {
namespace {

using text::hex_value;

using Host = std::expected<std::string, std::string>;

std::unexpected<std::string> failure(const char* reason) { return std::unexpected(std::string(reason)); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present: "a%2Eb" becomes "a.b", while in "a%4" the percent sign stays
    // and is refused later as a forbidden character.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The eight pieces of an IPv6 address, "::" and a dotted IPv4 tail allowed.
std::optional<std::array<std::uint16_t, 8>> ipv6_pieces(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0, p = 0;
  // Index of the first piece after "::". The gap itself takes up one piece, so in "::1" this is 1
  // and the 1 is stored at index 1 until the final shift.
  std::optional<std::size_t> compress;
  // Gives a zero character past the end, so looking ahead needs no length test.
  const auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (p < in.size()) {
    if (piece == 8) return std::nullopt;
    if (in[p] == ':') {
      // The colon that ends a piece is consumed further down, so one met here belongs to "::",
      // which may occur only once.
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    // Stops after four digits; a fifth is then neither colon nor end and is refused below.
    while (length < 4 && p < in.size() && hex_value(in[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(in[p]));
      ++p, ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0 || piece > 6) return std::nullopt;
      // The digits just read as hexadecimal belong to a decimal number, so they are read again
      // from their start.
      p -= length;
      int numbers_seen = 0;
      while (p < in.size()) {
        if (numbers_seen > 0) {
          if (in[p] != '.' || numbers_seen >= 4) return std::nullopt;
          ++p;
        }
        if (!is_digit(at(p))) return std::nullopt;
        std::optional<unsigned> number;
        while (is_digit(at(p))) {
          const unsigned digit = static_cast<unsigned>(in[p] - '0');
          // A zero may stand alone but not lead: "0" is accepted, "01" is refused.
          if (!number)
            number = digit;
          else if (*number == 0)
            return std::nullopt;
          else
            number = *number * 10 + digit;
          if (*number > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *number);
        if (++numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      // A single colon at the very end, as in "1:", is refused.
      if (++p == in.size()) return std::nullopt;
    } else if (p < in.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces after the gap to the end, last one first. For "1::2" the 2 sits at index 2
    // with one swap due, changes places with index 7, and the zeros are left between.
    std::size_t swaps = piece - *compress;
    for (std::size_t i = 7; i != 0 && swaps > 0; --i, --swaps) std::swap(address[i], address[*compress + swaps - 1]);
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// The longest run of two or more zero pieces, the first of equal ones, becomes "::".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // Starting from length 1 keeps a lone zero piece from being shortened, and start 8 is an index
  // the output loop never reaches.
  std::size_t best_start = 8, best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) best_start = i, best_length = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      // After an earlier piece one colon is already written, so a second completes the "::"; at
      // the start both are needed.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    out += fmt::format("{:x}", address[i]);
    if (i != 7) out += ':';
  }
  return out + "]";
}

// One dot-separated part: decimal, octal after a leading 0, hexadecimal after 0x.
struct Ipv4Number {
  bool valid = false;
  std::optional<std::uint32_t> value;  // absent: too large
};

// "010" is 8, "0x7f" is 127, and "0x" with no digits counts as 0. "08" is invalid, since 8 is no
// octal digit.
Ipv4Number ipv4_number(std::string_view part) {
  if (part.empty()) return {};
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  bool overflow = false;
  for (char c : part) {
    const int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return {};
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    // Holding the value at 2^32 keeps long input from overflowing 64 bits, while the remaining
    // digits are still checked.
    if (value > 0xFFFFFFFFu) overflow = true, value = 0x100000000u;
  }
  if (overflow) return {true, std::nullopt};
  return {true, static_cast<std::uint32_t>(value)};
}

// Empty parts are kept, and even empty text gives one part, so callers may use back() without a
// test.
std::vector<std::string_view> dot_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == text.npos ? text.npos : dot - start));
    if (dot == text.npos) return parts;
    start = dot + 1;
  }
}

// Looks at the last part only, ignoring one trailing dot. All digits are enough, so "a.08" counts
// as a number and fails as IPv4 instead of passing as a name.
bool ends_in_a_number(std::string_view domain) {
  auto parts = dot_parts(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const auto last = parts.back();
  bool digits = !last.empty();
  for (char c : last) digits = digits && is_digit(c);
  return digits || ipv4_number(last).valid;
}

Host parse_ipv4(std::string_view domain) {
  auto parts = dot_parts(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return failure("invalid IPv4 address");
  std::vector<std::uint32_t> numbers;
  for (auto part : parts) {
    const auto number = ipv4_number(part);
    if (!number.valid || !number.value) return failure("invalid IPv4 address");
    numbers.push_back(*number.value);
  }
  // The last number fills all bytes the earlier ones leave: in "127.1" the 1 may be anything below
  // 2^24, and the result is 127.0.0.1. With four parts the limit is 256.
  std::uint64_t address = numbers.back();
  numbers.pop_back();
  if (address >= (std::uint64_t{1} << (8 * (4 - numbers.size())))) return failure("invalid IPv4 address");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] > 255) return failure("invalid IPv4 address");
    address += std::uint64_t{numbers[i]} << (8 * (3 - i));
  }
  return fmt::format("{}.{}.{}.{}", (address >> 24) & 255, (address >> 16) & 255, (address >> 8) & 255, address & 255);
}

bool needs_idna(std::string_view domain) {
  for (char c : domain)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  for (auto label : dot_parts(domain))
    if (label.size() >= 4 && lower(label[0]) == 'x' && lower(label[1]) == 'n' && label[2] == '-' && label[3] == '-')
      return true;
  return false;
}

// Plain ASCII names are only lowercased here; the platform's conversion is used for other bytes
// and for labels beginning with "xn--".
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  if (needs_idna(domain)) return platform::domain_to_ascii(domain);
  std::string out = domain;
  for (char& c : out) c = lower(c);
  return out;
}

bool is_forbidden_domain_char(unsigned char c) {
  static constexpr std::string_view forbidden = " #%/:<>?@[\\]^|";
  return c <= 0x1F || c == 0x7F || forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::expected<std::string, std::string> parse_url_host(std::string_view input) {
  if (input.empty()) return failure("empty host");
  if (input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return failure("invalid IPv6 address");
    const auto pieces = ipv6_pieces(input.substr(1, input.size() - 2));
    if (!pieces) return failure("invalid IPv6 address");
    return serialize_ipv6(*pieces);
  }
  // Decoding has to come before the checks below, so that an encoded slash is refused like a plain
  // one and encoded digits are still recognised as an IPv4 address.
  const auto ascii = domain_to_ascii(platform::utf8_lossy(percent_decode(input)));
  if (!ascii) return failure("invalid international domain name");
  if (ascii->empty()) return failure("empty host");
  for (char c : *ascii)
    if (is_forbidden_domain_char(static_cast<unsigned char>(c))) return failure("invalid domain character");
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return *ascii;
}

}  // namespace ve::pioneer_api
