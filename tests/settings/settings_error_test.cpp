/*
 * Two table-driven tests fix the exact text that settings errors and quoted strings take. The
 * first builds errors of the listed kinds and compares their display and debug forms; the second
 * feeds raw strings to the quoting function and compares the escaped result. Rows don't depend on
 * one another, so a new case is one more row.
 */
#include "src/settings/settings_error.hpp"

#include <gtest/gtest.h>

#include "src/text/debug_text.hpp"

namespace ve::settings {
namespace {

using Kind = SettingsError::Kind;

TEST(SettingsError, DisplayAndDebugForms) {
  struct Case {
    SettingsError error;
    std::string display;
    std::string debug;
  };
  // The file-system row needs the ~ delimiter because its text has a parenthesis followed by a
  // quote after "os error 2", which would end a plain raw literal early.
  for (const auto& c : std::vector<Case>{
           {{Kind::FileSystem, "No such file or directory (os error 2)"},
            "File system error: No such file or directory (os error 2)",
            R"~(FileSystem("No such file or directory (os error 2)"))~"},
           {{Kind::Parsing, "Settings not configured"},
            "Parsing error: Settings not configured",
            R"(Parsing("Settings not configured"))"},
           {{Kind::KeyringAccess, "No matching entry found in secure storage"},
            "Error reading from keyring: No matching entry found in secure storage",
            R"(KeyringAccess("No matching entry found in secure storage"))"},
           {{Kind::Utf8Conversion, "invalid utf-8"},
            "Error converting to UTF8: invalid utf-8",
            R"(Utf8Conversion("invalid utf-8"))"},
           {{Kind::NotConfigured, ""}, "Settings not configured", "NotConfigured"},
           // A payload set by mistake never shows.
           {{Kind::NotConfigured, "ignored"}, "Settings not configured", "NotConfigured"},
       }) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(display_settings_error(c.error), c.display);
    EXPECT_EQ(debug_settings_error(c.error), c.debug);
  }
}

TEST(DebugText, EscapesWhatWouldGarbleALogLine) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // The row of control characters passes its length, 4, since a bare literal would stop at the
  // NUL. Broken UTF-8 here gives one U+FFFD per bad byte: two for \xff\xc3, three for the
  // surrogate.
  for (const auto& c : std::vector<Case>{
           {"plain text", R"("plain text")"},
           {"a \"b\" \\ c", R"("a \"b\" \\ c")"},
           {std::string("\n\r\t\0", 4), R"("\n\r\t\0")"},
           {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
           {"no\u00a0break\u200bzero\u2028line", R"("no\u{a0}break\u{200b}zero\u{2028}line")"},
           {"e\u0301", R"("e\u{301}")"},
           {"'single' / é 😀 \u00e9", "\"'single' / é 😀 é\""},
           {"bad\xff\xc3", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},
           {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
       }) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(text::debug_quoted(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace ve::settings
