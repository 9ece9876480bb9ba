#include "src/text/white_space.hpp"

#include <gtest/gtest.h>

#include "src/text/utf8.hpp"

namespace ve {
namespace {

TEST(TrimWhiteSpace, TakesUnicodeWhiteSpaceOffBothEndsOnly) {
  struct Case {
    std::string_view text, trimmed;
  };
  const Case cases[] = {
      {"  a b \t\r\n", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},      // no-break space, ideographic space
      {"a\xE2\x80\x80\xE2\x80\xA9", "a"},  // en quad, paragraph separator
      {" \xE2\x80\x80\n", ""},             // nothing but white space
      {"", ""},
      {"x\xFF ", "x\xFF"},                         // a bad byte is kept like any other
      {"x \xE2\x80", "x \xE2\x80"},                // a cut-off sequence at the end too
      {"x\x80\x80\x80\x80", "x\x80\x80\x80\x80"},  // a run of continuation bytes
      {"\xE2\x80\xE2\x80\x80", "\xE2\x80"},        // a cut-off lead before white space
      {"\xC2\xA0\xC2", "\xC2"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(IsUtf8, LongAsciiRunsAroundTheBytesThatDecide) {
  const std::string ascii(21, 'a');
  struct Case {
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {ascii, true},
      {ascii + "\xC3\xA9" + ascii, true},
      {ascii + "\xF0\x9F\x98\x80", true},
      {ascii + "\xC0\x80", false},              // overlong
      {ascii + "\xED\xA0\x80" + ascii, false},  // surrogate
      {ascii + "\xE2\x82", false},              // cut off at the end
      {"\xFF" + ascii, false},
      {ascii + "\x80" + ascii, false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::is_utf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace ve
