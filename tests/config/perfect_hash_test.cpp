/*
 * Builds perfect hash layouts for random key sets and checks them through AssetTable::get, so the
 * builder and the runtime lookup must agree on the hashing. The layout supplies the index key and
 * displacements, and its slot order decides how the entries are arranged. Further tests require
 * repeatable output and the refusal of duplicate keys.
 */
#include "config/embed/perfect_hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

#include "config/asset_table.hpp"
#include "tests/config/asset_test_support.hpp"

namespace ve::config::embed {
namespace {

// The set drops duplicates, so the loop runs until there are count distinct keys, each "/" plus 0
// to 23 characters. A set iterates in sorted order, hence the shuffle.
std::vector<std::string> random_keys(std::mt19937& rng, std::size_t count) {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789-_./";
  std::set<std::string> keys;
  while (keys.size() < count) {
    std::string key = "/";
    for (std::size_t i = rng() % 24; i > 0; --i) key += kChars[rng() % kChars.size()];
    keys.insert(std::move(key));
  }
  std::vector<std::string> shuffled(keys.begin(), keys.end());
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  return shuffled;
}

// Looks every key up through the runtime's own probe: each must land on its own entry.
TEST(PerfectHash, EveryKeyFindsItsOwnSlot) {
  // A valid stream of zero bytes: a hit gives an empty but present value, which has_value() tells
  // apart from a miss.
  const std::vector<unsigned char> empty_stream = test_support::brotli("");
  std::mt19937 rng(2024);
  for (const std::size_t count : {1, 2, 3, 5, 6, 19, 64, 127, 200}) {
    const std::vector<std::string> keys = random_keys(rng, count);
    const PerfectHash layout = build_perfect_hash(keys);
    // Division rounded up: a partly filled last group still needs its own pair, and each pair is
    // two numbers.
    ASSERT_EQ(layout.displacements.size(), 2 * ((count + kKeysPerPair - 1) / kKeysPerPair)) << count;
    ASSERT_EQ(layout.slot_order.size(), count);

    std::vector<AssetEntry> entries;
    // slot_order[i] is the index of the key that belongs in slot i. at() throws if the builder
    // gives an index out of range.
    for (const std::size_t key : layout.slot_order) entries.push_back({keys.at(key), empty_stream});
    const AssetTable table{.index_key = layout.index_key, .displacements = layout.displacements, .entries = entries};
    for (const std::string& key : keys) EXPECT_TRUE(table.get(key).has_value()) << count << " keys, " << key;
  }
}

TEST(PerfectHash, SameInputGivesSameLayout) {
  std::mt19937 rng(5);
  const std::vector<std::string> keys = random_keys(rng, 40);
  const PerfectHash a = build_perfect_hash(keys);
  const PerfectHash b = build_perfect_hash(keys);
  EXPECT_EQ(a.index_key, b.index_key);
  EXPECT_EQ(a.displacements, b.displacements);
  EXPECT_EQ(a.slot_order, b.slot_order);
}

TEST(PerfectHash, RepeatedKeyIsRejected) {
  const std::vector<std::string> keys{"/a.js", "/b.js", "/a.js"};
  EXPECT_THROW(build_perfect_hash(keys), std::invalid_argument);
}

}  // namespace
}  // namespace ve::config::embed
