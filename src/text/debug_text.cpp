#include "src/text/debug_text.hpp"

#include <array>
#include <utility>

#include "src/text/utf8.hpp"

namespace ve::text {
namespace {

// Controls, spaces other than the blank, line and paragraph separators, the common
// invisible format characters, combining marks (they join the quote before them)
// and private-use code points. Enough for log lines; not the full Unicode tables.
constexpr std::array<std::pair<char32_t, char32_t>, 21> kEscaped = {{
    {0x00, 0x1F},     {0x7F, 0x9F},     {0xA0, 0xA0},        {0xAD, 0xAD},     {0x300, 0x36F},   {0x600, 0x605},
    {0x61C, 0x61C},   {0x6DD, 0x6DD},   {0x70F, 0x70F},      {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F},    {0x3000, 0x3000}, {0xE000, 0xF8FF}, {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB}, {0xFFFE, 0xFFFF}, {0xF0000, 0x10FFFF},
}};

bool escaped(char32_t cp) {
  for (const auto& [first, last] : kEscaped)
    if (cp >= first && cp <= last) return true;
  return false;
}

void append_hex_escape(std::string& out, char32_t cp) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), digits[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  out += "\\u{" + hex + "}";
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    // An ill-formed byte decodes to U+FFFD.
    const auto [cp, length, _] = text::decode_utf8(text);
    text.remove_prefix(length);
    switch (cp) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (escaped(cp)) {
          append_hex_escape(out, cp);
        } else {
          text::append_utf8(out, cp);
        }
    }
  }
  return out + "\"";
}

}  // namespace ve::text
