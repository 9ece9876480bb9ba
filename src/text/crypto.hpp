// SHA digests, Base64 and random bytes over OpenSSL's libcrypto: the one file
// outside the platform layer that includes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ve::text {

// The raw digest bytes (32 and 64 of them).
std::string sha256(std::string_view bytes);
std::string sha512(std::string_view bytes);

// Standard Base64 with "=" padding, no line breaks.
std::string base64(std::string_view bytes);

// Fills `out` from a cryptographically strong source; throws std::runtime_error
// when the source fails, which leaves nothing safe to go on with.
void random_bytes(std::span<std::uint8_t> out);

}  // namespace ve::text
