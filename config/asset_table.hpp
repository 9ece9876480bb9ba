// The page's built files, compiled into the executable: Brotli-compressed bytes
// behind a one-probe perfect-hash index (SipHash-1-3 keyed by `index_key`).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ve::config {

struct AssetEntry {
  std::string_view path;                      // "/assets/index-abc.js"
  std::span<const unsigned char> compressed;  // one Brotli stream
};

struct AssetTable {
  std::uint64_t index_key = 0;
  std::span<const std::uint32_t> displacements;     // pairs: d1, d2, d1, d2, ...
  std::span<const AssetEntry> entries;              // in slot order
  std::span<const std::string_view> script_hashes;  // "'sha256-...='" per .js file

  // The decompressed bytes stored under `path`, or nothing.
  std::optional<std::vector<unsigned char>> get(std::string_view path) const;
};

}  // namespace ve::config
