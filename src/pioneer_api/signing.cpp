/*
 * Signs PioneerRx requests and packs the result into headers. The timestamp and key are joined,
 * decoded from UTF-8 one code point at a time, written as UTF-16LE, hashed and encoded as Base64.
 */
#include "src/pioneer_api/signing.hpp"

#include "src/text/crypto.hpp"
#include "src/text/utf8.hpp"

namespace ve::pioneer_api {
namespace {

// Writes the low byte first whatever the machine's own byte order: 0x0041 becomes 41 00.
void append_unit(std::string& out, char16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

std::string utf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  while (!text.empty()) {
    const auto decoded = text::decode_utf8(text);
    text.remove_prefix(decoded.length);
    const char32_t cp = decoded.code_point;
    if (cp < 0x10000) {
      append_unit(out, static_cast<char16_t>(cp));
    } else {
      // Code points above 0xFFFF take two units: U+1F600 less 0x10000 is 0xF600, which gives
      // 0xD83D and 0xDE00.
      append_unit(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      append_unit(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

}  // namespace

std::string pioneer_signature(std::string_view timestamp, std::string_view shared_key) {
  const std::string signed_bytes = utf16le(std::string(timestamp) + std::string(shared_key));
  return text::base64(text::sha512(signed_bytes));
}

// Takes a finished signature, so it also serves requests that were signed elsewhere.
platform::HttpHeaders pioneer_headers(std::string_view timestamp, std::string_view signature,
                                      std::string_view api_key) {
  return {{"prx-timestamp", std::string(timestamp)},
          {"prx-signature", std::string(signature)},
          {"prx-api-key", std::string(api_key)}};
}

platform::HttpHeaders signed_pioneer_headers(std::string_view timestamp, std::string_view shared_key,
                                             std::string_view vendor_key) {
  return pioneer_headers(timestamp, pioneer_signature(timestamp, shared_key), vendor_key);
}

}  // namespace ve::pioneer_api
