/*
 * Looks up an embedded file by path and unpacks it. The path's hashes choose a displacement pair,
 * the pair chooses a single slot, and the path stored there confirms or rejects the hit before
 * anything is decompressed. A missing path and damaged data both come back as nothing, so callers
 * can't tell them apart.
 */
#include "config/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "config/asset_index.hpp"

namespace ve::config {
namespace {

constexpr std::size_t kChunk = 4096;

// Decodes exactly one Brotli stream; truncation, corruption or bytes after the
// stream's end all count as damage, since every entry is written as one whole stream.
std::optional<std::vector<unsigned char>> decompress(std::span<const unsigned char> input) {
  // The unique_ptr destroys the decoder on every return below.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::vector<unsigned char> out;
  out.reserve(input.size());
  std::array<std::uint8_t, kChunk> buffer;
  std::size_t fed = 0;
  const std::uint8_t* next_in = nullptr;
  std::size_t avail_in = 0;
  for (;;) {
    // Refills only after the decoder has used up the last piece; 5000 bytes go in as 4096, then
    // 904.
    if (avail_in == 0 && fed < input.size()) {
      next_in = input.data() + fed;
      avail_in = std::min(kChunk, input.size() - fed);
      fed += avail_in;
    }
    std::uint8_t* next_out = buffer.data();
    std::size_t avail_out = buffer.size();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Stored before the result is examined, because the final successful call may also have
    // produced bytes.
    out.insert(out.end(), buffer.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0 || fed != input.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // More input is wanted but none is left: the stream is cut short. Empty input ends here
        // too.
        if (fed == input.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      default:
        return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::vector<unsigned char>> AssetTable::get(std::string_view path) const {
  const std::size_t pairs = displacements.size() / 2;
  // Guards the two modulo operations below against a zero divisor.
  if (pairs == 0 || entries.empty()) return std::nullopt;

  const IndexHashes h = index_hashes(path, index_key);
  const std::size_t pair = h.g % pairs;
  const std::size_t slot = displace(h, displacements[2 * pair], displacements[2 * pair + 1]) % entries.size();
  const AssetEntry& entry = entries[slot];
  // Unknown paths also hash to some slot, so without this comparison they would return another
  // file's bytes.
  if (entry.path != path) return std::nullopt;
  return decompress(entry.compressed);
}

}  // namespace ve::config
