#include "src/pioneer_api/log_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ve::pioneer_api {
namespace {

TEST(PioneerLogText, TruncationCountsBytesAndNeverSplitsACharacter) {
  const std::string euro = "\u20ac";  // three bytes
  const std::string straddling = std::string(9999, 'a') + euro + std::string(500, 'b');
  struct Case {
    std::string name;
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"empty", "", 10000, ""},
           {"exactly at the limit", std::string(10000, 'x'), 10000, std::string(10000, 'x')},
           {"one byte over", std::string(10001, 'x'), 10000, std::string(10000, 'x') + "... [truncated 1 chars]"},
           {"a character across the limit", straddling, 10000,
            std::string(9999, 'a') + "... [truncated " + std::to_string(straddling.size() - 9999) + " chars]"},
           {"a character ending at the limit", std::string(9997, 'a') + euro + "z", 10000,
            std::string(9997, 'a') + euro + "... [truncated 1 chars]"},
           {"payload limit", std::string(6000, 'p'), 5000, std::string(5000, 'p') + "... [truncated 1000 chars]"},
       }) {
    EXPECT_EQ(truncate_for_log(c.text, c.limit), c.expected) << c.name;
  }
}

TEST(PioneerLogText, UserInformationOfAUrlIsMasked) {
  struct Case {
    const char* url;
    const char* masked;
  };
  for (const auto& c : {
           Case{"https://user:secret@host.example/path", "https://***@host.example/path"},
           Case{"https://a@b@host.example:8443", "https://***@host.example:8443"},
           Case{"https:user:secret@host.example", "https:***@host.example"},
           Case{"https:\\\\user@host.example\\x", "https:\\\\***@host.example\\x"},
           Case{"https://host.example/see@this?x=@y#@z", "https://host.example/see@this?x=@y#@z"},
           Case{"https://host.example", "https://host.example"},
           Case{"not a url", "not a url"},
       }) {
    EXPECT_EQ(mask_userinfo(c.url), c.masked) << c.url;
  }
}

TEST(PioneerLogText, ControlCharactersCannotStartALineOfTheirOwn) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  for (const auto& c : std::vector<Case>{
           {"2025-03-07T14:05:09\r\n[fake] line", "2025-03-07T14:05:09\\r\\n[fake] line"},
           {"tab\there", "tab\\there"},
           {std::string("nul\0esc\x1b del\x7f", 13), "nul\\u{0}esc\\u{1b} del\\u{7f}"},
           {"next line \u0085 stays out", "next line \\u{85} stays out"},
           {"caf\u00e9 \u20ac \\n", "caf\u00e9 \u20ac \\n"},
           {"bad \xff byte", "bad \xff byte"},
       }) {
    EXPECT_EQ(escape_controls(c.text), c.escaped);
  }
}

}  // namespace
}  // namespace ve::pioneer_api
