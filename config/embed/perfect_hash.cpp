/*
 * Gives each of n keys its own slot among exactly n, so that no slot is left empty or shared.
 * build_perfect_hash rejects repeated keys, then draws index keys from the seed and hands them one
 * at a time to try_layout. That groups the keys into buckets by hash and searches, bucket by
 * bucket, for a displacement pair that sends the whole bucket to free slots. A failed attempt is
 * dropped entirely and the next starts from a new index key.
 */
#include "config/embed/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "config/asset_index.hpp"

namespace ve::config::embed {
namespace {

constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
// Each attempt succeeds with high probability; the cap only stops a hopeless loop.
constexpr int kMaxAttempts = 1000;

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::optional<PerfectHash> try_layout(std::span<const std::string> keys, std::uint64_t index_key) {
  const std::size_t n = keys.size();
  // Rounded up: 11 keys get 3 pairs and a single key still gets one. With no keys there are no
  // pairs either, and the loops below do not run.
  const std::size_t pairs = (n + kKeysPerPair - 1) / kKeysPerPair;

  std::vector<IndexHashes> hashes;
  hashes.reserve(n);
  std::vector<std::vector<std::size_t>> buckets(pairs);
  for (std::size_t i = 0; i < n; ++i) {
    hashes.push_back(index_hashes(keys[i], index_key));
    buckets[hashes.back().g % pairs].push_back(i);
  }
  // Crowded buckets first, while most slots are still free.
  std::vector<std::size_t> bucket_order(pairs);
  std::iota(bucket_order.begin(), bucket_order.end(), 0);
  // Stable, so buckets of equal size keep their number order and the layout does not depend on how
  // the library sorts ties.
  std::stable_sort(bucket_order.begin(), bucket_order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHash out{index_key, std::vector<std::uint32_t>(2 * pairs, 0), std::vector<std::size_t>(n, kEmpty)};
  std::vector<std::uint64_t> claimed_in_trial(n, 0);  // trial number that last took the slot
  std::uint64_t trial = 0;
  std::vector<std::size_t> slots;
  for (const std::size_t b : bucket_order) {
    const auto& bucket = buckets[b];
    if (bucket.empty()) break;  // sorted by size: the rest are empty too
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        // A new number makes the claims of a rejected trial lapse without clearing the vector. The
        // first trial is 1, so the initial zeros never match.
        ++trial;
        slots.clear();
        bool fits = true;
        for (const std::size_t key : bucket) {
          const std::size_t slot = displace(hashes[key], d1, d2) % n;
          // The slot belongs to a bucket placed earlier, or another key of this bucket took it in
          // the same trial.
          if (out.slot_order[slot] != kEmpty || claimed_in_trial[slot] == trial) {
            fits = false;
            break;
          }
          claimed_in_trial[slot] = trial;
          slots.push_back(slot);
        }
        if (!fits) continue;
        // Recorded only once the whole bucket fits, so a rejected trial leaves slot_order
        // untouched.
        for (std::size_t i = 0; i < bucket.size(); ++i) out.slot_order[slots[i]] = bucket[i];
        // Stored under the bucket's own number, not its rank in bucket_order, so g % pairs leads
        // back to the pair.
        out.displacements[2 * b] = d1;
        out.displacements[2 * b + 1] = d2;
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return out;
}

}  // namespace

PerfectHash build_perfect_hash(std::span<const std::string> keys, std::uint64_t seed) {
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  // Equal keys have equal hashes under any index key, so they would meet in one slot in every
  // trial.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    throw std::invalid_argument("perfect hash: a key appears twice");
  }

  std::uint64_t state = seed;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (auto layout = try_layout(keys, splitmix64(state))) return *std::move(layout);
  }
  throw std::runtime_error("perfect hash: no layout found");
}

}  // namespace ve::config::embed
