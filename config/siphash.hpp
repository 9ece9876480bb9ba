// SipHash-1-3 with its 128-bit output: fast, keyed, and the same on every machine,
// which the build-time asset index needs so the tool and the app agree.
#pragma once
#include <cstdint>
#include <string_view>

namespace ve::config {

struct SipHash128 {
  std::uint64_t first;   // the first 64-bit half produced
  std::uint64_t second;  // the second half
};

// `bytes` is hashed as raw bytes; k0 and k1 are the key's two little-endian words.
SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) noexcept;

}  // namespace ve::config
