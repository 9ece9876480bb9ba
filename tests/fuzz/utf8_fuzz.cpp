// libFuzzer target for the UTF-8 helpers: the strict check, the first fault and the
// decoder tell the same story about every text, and what decodes well formed
// encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/platform/text_encoding.hpp"
#include "src/text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ve::text;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const bool utf8 = is_utf8(text);
  const auto fault = first_utf8_fault(text);
  if (utf8 == fault.has_value()) __builtin_trap();
  if (fault) {
    if (fault->valid_up_to >= size || !is_utf8(text.substr(0, fault->valid_up_to))) __builtin_trap();
    if (fault->length && (*fault->length < 1 || *fault->length > 3)) __builtin_trap();
  }

  // Decoding step by step: well formed up to the fault, and the fault where it says.
  std::string again;
  std::size_t at = 0;
  bool all_well_formed = true;
  while (at < size) {
    const auto decoded = decode_utf8(text.substr(at));
    if (decoded.length < 1 || decoded.length > 4 || at + decoded.length > size) __builtin_trap();
    if (decoded.well_formed) {
      if (decoded.code_point > 0x10FFFF || (decoded.code_point >= 0xD800 && decoded.code_point <= 0xDFFF))
        __builtin_trap();
      const std::size_t before = again.size();
      append_utf8(again, decoded.code_point);
      if (std::string_view(again).substr(before) != text.substr(at, decoded.length)) __builtin_trap();
    } else {
      if (decoded.code_point != U'\uFFFD' || decoded.length != 1) __builtin_trap();
      if (all_well_formed && (!fault || fault->valid_up_to != at)) __builtin_trap();
      all_well_formed = false;
    }
    at += decoded.length;
  }
  if (all_well_formed != utf8) __builtin_trap();

  // The lossy form is always UTF-8, and is the text itself when that already was.
  const std::string lossy = ve::platform::utf8_lossy(text);
  if (!is_utf8(lossy) || (utf8 && lossy != text)) __builtin_trap();
  return 0;
}
