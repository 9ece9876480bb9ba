/*
 * Decodes, checks and writes UTF-8. decode_utf8 builds the code point first and judges its value
 * afterwards, and is_utf8 calls it for whatever is not ASCII. first_utf8_fault judges byte by byte
 * instead, because it has to tell how much of a bad sequence was still valid and whether the text
 * merely ended too early. append_utf8 goes the other way, from code point to bytes.
 */
#include "src/text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace ve::text {

DecodedCodePoint decode_utf8(std::string_view bytes) noexcept {
  constexpr DecodedCodePoint kIllFormed{0xFFFD, 1, false};
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  char32_t cp;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    // A continuation byte (80 to BF) or F8 to FF cannot begin a sequence.
    return kIllFormed;
  }
  // Checked before the loop, which would otherwise read past the end of the view.
  if (bytes.size() < length) return kIllFormed;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kIllFormed;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // An overlong form shows by its value: C0 80 decodes to 0, below the two-byte minimum of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kIllFormed;
  return {cp, length, true};
}

bool is_utf8(std::string_view bytes) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // ASCII, the bulk of most texts, eight bytes at a time.
    if (std::uint64_t word; bytes.size() - at >= sizeof word) {
      // Copied because the position need not be aligned for a 64-bit read.
      std::memcpy(&word, bytes.data() + at, sizeof word);
      // One high bit set anywhere sends the word to the single-byte path below, which steps over
      // any ASCII before the first other byte; byte order therefore does not matter.
      if (!(word & kHighBits)) {
        at += sizeof word;
        continue;
      }
    }
    if (static_cast<std::uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const auto decoded = decode_utf8(bytes.substr(at));
    if (!decoded.well_formed) return false;
    at += decoded.length;
  }
  return true;
}

std::optional<Utf8Fault> first_utf8_fault(std::string_view bytes) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Sequence length and the range of the second byte, which rules out overlong
    // forms, surrogates and code points above U+10FFFF.
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // E0 80 would be overlong and ED A0 a surrogate, so both already fail at the second byte,
      // with length 1.
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return Utf8Fault{i, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
      // E2 82 at the end of the text gives no length, while E2 82 41 fails at k = 2 and gives
      // length 2.
      if (i + k == bytes.size()) return Utf8Fault{i, std::nullopt};
      const std::uint8_t b = byte(i + k);
      if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return Utf8Fault{i, k};
    }
    i += length;
  }
  return std::nullopt;
}

// The lead byte takes the top bits and each further byte six more: U+20AC gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace ve::text
