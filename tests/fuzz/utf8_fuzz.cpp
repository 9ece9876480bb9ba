// libFuzzer target for the UTF-8 helpers: the strict check, the first fault and the
// decoder tell the same story about every text, and what decodes well formed
// encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/platform/text_encoding.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ve::text;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const bool utf8 = is_utf8(text);
  const auto fault = first_utf8_fault(text);
  VE_FUZZ_CHECK(utf8 != fault.has_value());
  if (fault) {
    VE_FUZZ_CHECK(fault->valid_up_to < size && is_utf8(text.substr(0, fault->valid_up_to)));
    VE_FUZZ_CHECK(!fault->length || (*fault->length >= 1 && *fault->length <= 3));
  }

  // Decoding step by step: well formed up to the fault, and the fault where it says.
  std::string again;
  std::size_t at = 0;
  bool all_well_formed = true;
  while (at < size) {
    const auto decoded = decode_utf8(text.substr(at));
    VE_FUZZ_CHECK(decoded.length >= 1 && decoded.length <= 4 && at + decoded.length <= size);
    if (decoded.well_formed) {
      VE_FUZZ_CHECK(decoded.code_point <= 0x10FFFF && (decoded.code_point < 0xD800 || decoded.code_point > 0xDFFF));
      const std::size_t before = again.size();
      append_utf8(again, decoded.code_point);
      VE_FUZZ_CHECK(std::string_view(again).substr(before) == text.substr(at, decoded.length));
    } else {
      VE_FUZZ_CHECK(decoded.code_point == U'\uFFFD' && decoded.length == 1);
      VE_FUZZ_CHECK(!all_well_formed || (fault && fault->valid_up_to == at));
      all_well_formed = false;
    }
    at += decoded.length;
  }
  VE_FUZZ_CHECK(all_well_formed == utf8);

  // The lossy form is always UTF-8, and is the text itself when that already was.
  const std::string lossy = ve::platform::utf8_lossy(text);
  VE_FUZZ_CHECK(is_utf8(lossy) && (!utf8 || lossy == text));
  return 0;
}
