// Lays keys out for AssetTable's one-probe lookup (CHD: hash, displace, compress).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ve::config::embed {

struct PerfectHash {
  std::uint64_t index_key = 0;
  std::vector<std::uint32_t> displacements;  // d1, d2 for each pair
  std::vector<std::size_t> slot_order;       // slot_order[slot] = index into the keys given
};

// About this many keys share one displacement pair.
inline constexpr std::size_t kKeysPerPair = 5;

// The same keys and seed always give the same layout, so builds are reproducible.
// Throws std::invalid_argument when a key repeats (no layout can exist).
PerfectHash build_perfect_hash(std::span<const std::string> keys, std::uint64_t seed = 0x5eed'ab1e'0000'0001ULL);

}  // namespace ve::config::embed
