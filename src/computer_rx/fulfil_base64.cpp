/*
 * Cleans signature text and decodes it to bytes. The two functions are independent: cleaning keeps
 * characters by class, while decoding accepts only the 64 symbols and the end padding, so a letter
 * such as "é" survives the first and is refused by the second.
 */
#include "src/computer_rx/fulfil_base64.hpp"

#include <array>

#include <fmt/format.h>

#include "src/platform/text_encoding.hpp"
#include "src/text/utf8.hpp"

namespace ve::computer_rx {
namespace {

// Built at compile time. Entries of -1 mark bytes outside the alphabet, "=" among them, so padding
// in the middle of a text is refused as a symbol.
constexpr std::array<int, 256> decode_table() {
  std::array<int, 256> table{};
  table.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return table;
}

std::unexpected<std::string> invalid_symbol(std::string_view text, std::size_t offset, bool last = false) {
  return std::unexpected(fmt::format("Invalid {}symbol {}, offset {}.", last ? "last " : "",
                                     static_cast<unsigned>(static_cast<unsigned char>(text[offset])), offset));
}

}  // namespace

std::string clean_base64_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto decoded = text::decode_utf8(text);
    const char32_t c = decoded.code_point;
    if (decoded.well_formed && (c == '+' || c == '/' || c == '=' || platform::is_letter_or_digit(c)))
      out.append(text.substr(0, decoded.length));
    text.remove_prefix(decoded.length);
  }
  return out;
}

std::expected<std::string, std::string> decode_base64(std::string_view text) {
  static constexpr auto table = decode_table();
  if (text.size() % 4 != 0) return std::unexpected(std::string("Invalid padding"));
  // At most two "=" count as padding. In "====" the first two remain data, and the text is refused
  // at offset 0. An empty text passes and decodes to an empty string.
  std::size_t padding = 0;
  while (padding < text.size() && padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  const std::size_t data_end = text.size() - padding;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  // Number of bits not yet written out. "TQ==" gives 19 and 16, twelve bits: the top eight make
  // "M" and the four left over are zero. "TR==" leaves 0001 and is refused with symbol 82, offset
  // 1.
  int bit_count = 0;
  for (std::size_t i = 0; i < data_end; ++i) {
    const int value = table[static_cast<unsigned char>(text[i])];
    if (value < 0) return invalid_symbol(text, i);
    // Bits already written are never cleared; they shift out of the unsigned value, and the masks
    // look only at the low ones.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // What is left over must be zero bits, or another text would decode the same.
  if (bit_count > 0 && (bits & ((1u << bit_count) - 1)) != 0) return invalid_symbol(text, data_end - 1, true);
  return out;
}

}  // namespace ve::computer_rx
