// The index's text set: every text keeps the number it came in with, across the
// table's growth, and texts that share a prefix or a hash slot stay apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/legacy_import/text_set.hpp"

namespace ve {
namespace {

using legacy_import::TextSet;

TEST(TextSet, NumbersTextsInTheOrderTheyCameThroughGrowth) {
  // Prefixes of each other, the empty text, and enough of them to grow many times.
  std::vector<std::string> texts = {"", "a", "ab", "abc", "b", "A", "a ", " a"};
  for (int n = 0; n < 5000; ++n) texts.push_back("doc" + std::to_string(n));
  TextSet set;
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(set.insert(texts[i]), std::pair(i, true)) << texts[i];
  ASSERT_EQ(set.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(set.insert(texts[i]), std::pair(i, false)) << texts[i];
    EXPECT_EQ(set.find(texts[i]), i) << texts[i];
    EXPECT_EQ(set.text(i), texts[i]);
  }
  EXPECT_EQ(set.size(), texts.size());
  for (const std::string absent : {"abcd", "B", "doc5000", "doc-1", "c", "  a"}) {
    EXPECT_FALSE(set.contains(absent)) << absent;
  }
}

TEST(TextSet, AnEmptySetFindsNothing) {
  const TextSet set;
  EXPECT_EQ(set.find(""), TextSet::npos);
  EXPECT_FALSE(set.contains("a"));
}

}  // namespace
}  // namespace ve
