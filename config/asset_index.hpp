// The one-probe index of an AssetTable, shared by the build tool that lays the table
// out and the app that reads it, so the two can never disagree.
#pragma once
#include <cstdint>
#include <string_view>

#include "config/siphash.hpp"

namespace ve::config {

struct IndexHashes {
  std::uint32_t g;   // picks the displacement pair
  std::uint32_t f1;  // scaled by the pair's d1
  std::uint32_t f2;  // added to the pair's d2
};

inline IndexHashes index_hashes(std::string_view path, std::uint64_t index_key) noexcept {
  const SipHash128 h = siphash13_128(0, index_key, path);
  return {static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
          static_cast<std::uint32_t>(h.second)};
}

// Wraps modulo 2^32 by design; the caller reduces it to a slot.
constexpr std::uint32_t displace(const IndexHashes& h, std::uint32_t d1, std::uint32_t d2) noexcept {
  return d1 * h.f1 + d2 + h.f2;
}

}  // namespace ve::config
