// Standard Base64 ("=" padded) decoded with libsodium, as the update source's key,
// manifest and signature files carry it.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::platform {

// The bytes, or "{what} is not valid Base64" when any of the text is not Base64.
std::expected<std::string, std::string> decode_base64(std::string_view text, std::string_view what);

}  // namespace ve::platform
