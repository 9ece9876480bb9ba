// Bytes from outside turned into UTF-8 text.
#include "src/platform/text_encoding.hpp"

#include <gtest/gtest.h>

#include "src/text/utf8.hpp"

namespace ve::platform {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(TextEncoding, IllFormedPartsBecomeOneReplacementEach) {
  // A sequence cut short, such as E2 82, was well formed as far as it went and becomes one
  // replacement. ED A0 80 fails at its second byte, so each of its three bytes is replaced alone.
  // Some literals are split because a following "b" or "A" would be read as part of the hex
  // escape.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xA6", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xA6"},
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\xC0\xAF", R + R},                  // overlong
      {"\xED\xA0\x80", R + R + R},          // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\xE2\x82", R},                      // cut short at the end
      {"\xE2\x82"
       "A",
       R + "A"},
      {"\xF0\x9F\x93", R},
      {std::string("\0", 1), std::string("\0", 1)},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(utf8_lossy(bytes), text) << ::testing::PrintToString(bytes);
    // The strict check must agree with the lossy one: text is valid exactly when nothing had to be
    // replaced.
    EXPECT_EQ(text::is_utf8(bytes), bytes == text) << ::testing::PrintToString(bytes);
  }
}

TEST(TextEncoding, DecodesByTheNamedCharset) {
  EXPECT_EQ(decode_text("caf\xE9", "ISO-8859-1"), "caf\xC3\xA9");
  EXPECT_EQ(decode_text("\x80", "windows-1252"), "\xE2\x82\xAC");
  // The quotes around the label are ignored, and 80, which ASCII lacks, is read as in
  // windows-1252.
  EXPECT_EQ(decode_text("\x80", "\"us-ascii\""), "\xE2\x82\xAC");
  EXPECT_EQ(decode_text("a\xFF", "UTF-8"), "a" + R);
  EXPECT_EQ(decode_text("a\xFF", ""), "a" + R);
  // An unknown charset falls back to UTF-8 with replacements.
  EXPECT_EQ(decode_text("a\xFF", "no-such-charset"), "a" + R);
  // 00 41 is "A", and D8 00 is half a surrogate pair with nothing after it. The length is given
  // because the bytes contain zeros.
  EXPECT_EQ(decode_text(std::string("\x00"
                                    "A\xD8\x00",
                                    4),
                        "utf-16be"),
            "A" + R);
}

// Some labels iconv takes hand on a sequence past U+10FFFF from its UTF-8 side.
TEST(TextEncoding, WhateverTheLabelTheTextIsUtf8) {
  // Each holds U+110000, the first value past the end of Unicode, as 00 11 00 00 or as F4 90 80
  // 80.
  const std::pair<std::string, std::string> cases[] = {
      {"ucs-4", std::string("\x00\x11\x00\x00", 4)},
      {"ISO-10646/UTF8/", "\xF4\x90\x80\x80"},
      {"iso-ir-193", "a\xF4\x90\x80\x80"},
      {"utf-8/", "\xF4\x90\x80\x80z"},
  };
  for (const auto& [label, bytes] : cases) {
    const std::string text = decode_text(bytes, label);
    EXPECT_TRUE(text::is_utf8(text)) << label << ": " << ::testing::PrintToString(text);
    EXPECT_NE(text.find(R), std::string::npos) << label;
  }
}

}  // namespace
}  // namespace ve::platform
