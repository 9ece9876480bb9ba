#include "src/text/white_space.hpp"

#include "src/text/utf8.hpp"

namespace ve::text {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Only the ends are decoded. A white-space character never begins with a
// continuation byte, so the one that ends the text starts at the last byte before
// the end that is not one, as reading from the front would find it too.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto decoded = text::decode_utf8(text.substr(begin));
    if (!decoded.well_formed || !is_white_space(decoded.code_point)) break;
    begin += decoded.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto decoded = text::decode_utf8(text.substr(start, end - start));
    if (!decoded.well_formed || decoded.length != end - start || !is_white_space(decoded.code_point)) break;
    end = start;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace ve::text
