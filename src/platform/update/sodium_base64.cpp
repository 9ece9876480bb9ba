/*
 * Wraps libsodium's Base64 decoder so that any decoding failure becomes one message naming the
 * text concerned.
 */
#include "src/platform/update/sodium_base64.hpp"

#include <sodium.h>

namespace ve::platform {

std::expected<std::string, std::string> decode_base64(std::string_view text, std::string_view what) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder can succeed on a valid beginning alone, so the end must also
  // be the text's end.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::unexpected(std::string(what) + " is not valid Base64");
  out.resize(length);
  return out;
}

}  // namespace ve::platform
