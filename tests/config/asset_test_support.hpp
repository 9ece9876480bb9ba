// Shared by the asset tests: the embedded fixture page build, its files on disk, and
// small hand-built tables.
#pragma once
#include <brotli/encode.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/asset_table.hpp"

namespace ve::config {
// tests/fixtures/assets_dist, embedded by tests/CMakeLists.txt.
extern const AssetTable kFixtureAssets;
}  // namespace ve::config

namespace ve::config::test_support {

inline std::filesystem::path fixture_dir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "assets_dist";
}

inline std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<unsigned char> brotli(std::string_view bytes) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        &size, out.data());
  out.resize(size);
  return out;
}

// With one slot every path probes entry 0, so the stored bytes can be whatever a
// case needs, valid or damaged.
class SingleAssetTable {
 public:
  SingleAssetTable(std::string path, std::vector<unsigned char> compressed)
      : path_(std::move(path)), compressed_(std::move(compressed)), entry_{path_, compressed_} {}
  SingleAssetTable(const SingleAssetTable&) = delete;
  SingleAssetTable& operator=(const SingleAssetTable&) = delete;

  AssetTable table() const { return {.index_key = 7, .displacements = pair_, .entries = {&entry_, 1}}; }

 private:
  std::string path_;
  std::vector<unsigned char> compressed_;
  AssetEntry entry_;
  std::array<std::uint32_t, 2> pair_{0, 0};
};

}  // namespace ve::config::test_support
