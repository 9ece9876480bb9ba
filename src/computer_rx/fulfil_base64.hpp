// The Base64 text of a courier signature: what survives cleaning, and a strict
// decoder (standard alphabet, canonical "=" padding, unused bits zero) so that a
// damaged text is refused rather than turned into a damaged image.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::computer_rx {

// Keeps, in order, every letter and digit (Unicode classes, not only ASCII) and
// every "+", "/" and "="; drops everything else. Ill-formed UTF-8 is dropped too.
std::string clean_base64_text(std::string_view text);

// The decoded bytes; the error names the offending symbol and its offset.
std::expected<std::string, std::string> decode_base64(std::string_view text);

}  // namespace ve::computer_rx
