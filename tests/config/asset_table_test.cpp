/*
 * Checks AssetTable against a real embedded directory tree and against hand-built tables. The
 * fixture tests compare what kFixtureAssets.get returns with the files on disk, in both
 * directions, and then try paths that differ slightly from stored ones. Stream tests put chosen
 * compressed bytes behind one path through SingleAssetTable, so the decoder meets long, cut and
 * padded input. The last test recomputes the script hashes from the decoded content and compares
 * them with the table's own list.
 */
#include "config/asset_table.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/config/asset_test_support.hpp"

namespace ve::config {
namespace {

namespace fs = std::filesystem;
using test_support::brotli;
using test_support::fixture_dir;
using test_support::read_bytes;
using test_support::SingleAssetTable;

std::string as_string(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(AssetTable, EveryFixtureFileRoundTrips) {
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fixture_dir())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Table keys are rooted at the fixture folder and use forward slashes, so
    // assets/index-abc123.js on disk is looked up as "/assets/index-abc123.js".
    const std::string key = "/" + entry.path().lexically_relative(fixture_dir()).generic_string();
    const auto served = kFixtureAssets.get(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(*served, read_bytes(entry.path())) << key;
  }
  // The loop shows that each file has an entry; equal counts also rule out entries that have no
  // file.
  EXPECT_EQ(kFixtureAssets.entries.size(), files);
}

TEST(AssetTable, LookupIsExactByteForByte) {
  for (const char* path : {"/missing.js", "/Index.html", "/INDEX.HTML", "/assets/Index-abc123.js", "index.html",
                           "/index.html/", "/index.htm", "", "/"}) {
    EXPECT_FALSE(kFixtureAssets.get(path).has_value()) << path;
  }
  // The explicit length keeps the final NUL: "/index.html" is 11 characters and this view has 12.
  // A plain C string would end at the NUL and match.
  EXPECT_FALSE(kFixtureAssets.get(std::string_view("/index.html\0", 12)).has_value());
}

TEST(AssetTable, TableWithoutPairsHasNothing) {
  const auto entries = kFixtureAssets.entries;
  // The index key and entries stay real, so the miss can come only from the empty displacements.
  const AssetTable table{.index_key = kFixtureAssets.index_key, .displacements = {}, .entries = entries};
  EXPECT_FALSE(table.get("/index.html").has_value());
}

// Larger than the 4096-byte chunks on both sides, so stream handling across chunks counts.
std::string incompressible_payload() {
  // The fixed seed gives the same payload on each run.
  std::mt19937 rng(7);
  std::string s(20000, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(AssetTable, StreamSpanningManyChunksDecodes) {
  const std::string payload = incompressible_payload();
  const SingleAssetTable single("/big.bin", brotli(payload));
  const auto served = single.table().get("/big.bin");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(as_string(*served), payload);
}

TEST(AssetTable, DamagedStreamGivesNothing) {
  const std::vector<unsigned char> valid = brotli(incompressible_payload());
  // Keeps the 4096-byte cut below well inside the stream, with more than another chunk missing
  // after it.
  ASSERT_GT(valid.size(), 8192u);

  std::vector<unsigned char> trailing = valid;
  trailing.push_back(0);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"garbage", {0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03}},
      {"empty", {}},
      {"last byte cut", {valid.begin(), valid.end() - 1}},
      {"cut at a chunk edge", {valid.begin(), valid.begin() + 4096}},
      {"bytes after the stream", trailing},
  };
  for (const auto& c : cases) {
    // The slot is found in each case, so an empty result comes from the damaged stream and not
    // from a failed lookup.
    const SingleAssetTable single("/big.bin", c.bytes);
    EXPECT_FALSE(single.table().get("/big.bin").has_value()) << c.name;
  }
}

// Builds a quoted Content-Security-Policy hash source. A 32-byte digest encodes to 44 base64
// characters, and EVP_EncodeBlock adds a NUL, hence the 45-byte buffer.
std::string sha256_source(const std::vector<unsigned char>& bytes) {
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  unsigned char base64[45];
  EVP_EncodeBlock(base64, digest, 32);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), 44) + "'";
}

TEST(AssetTable, ScriptHashesCoverEachScriptOnly) {
  // A multiset ignores order but still counts repeats, so a hash listed twice for one script would
  // fail.
  std::multiset<std::string> expected;
  for (const AssetEntry& entry : kFixtureAssets.entries) {
    if (entry.path.ends_with(".js")) expected.insert(sha256_source(*kFixtureAssets.get(entry.path)));
  }
  // Without a fixed count, two empty sets would compare equal and prove nothing.
  ASSERT_EQ(expected.size(), 2u);
  const std::multiset<std::string> listed(kFixtureAssets.script_hashes.begin(), kFixtureAssets.script_hashes.end());
  EXPECT_EQ(listed, expected);

  // assets/index-abc123.js by openssl dgst -sha256 -binary | base64, pinning the format.
  EXPECT_TRUE(listed.contains("'sha256-UqTB3e+2j8Zl3hPhqsteKZZWA1MczRV3djA15zzTPuc='"));
}

}  // namespace
}  // namespace ve::config
