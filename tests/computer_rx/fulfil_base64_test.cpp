// Cleaning and strict decoding of a signature's Base64 text.
#include "src/computer_rx/fulfil_base64.hpp"

#include <gtest/gtest.h>

namespace ve::computer_rx {
namespace {

TEST(ComputerRxBase64, CleaningKeepsLettersDigitsAndTheBase64Signs) {
  struct Case {
    std::string text;
    std::string cleaned;
  };
  const Case cases[] = {
      {"QUJD\r\nREVG", "QUJDREVG"}, {" \"QU-J_D.\" ", "QUJD"},
      {"a+b/c=", "a+b/c="},         {"\u00e9\u0661x", "\u00e9\u0661x"},  // letters and digits beyond ASCII stay
      {"\u2014\u00a0!", ""},        {std::string("Q\xffQ", 3), "QQ"},    // a stray byte is not a character
  };
  for (const auto& c : cases) EXPECT_EQ(clean_base64_text(c.text), c.cleaned) << c.text;
}

TEST(ComputerRxBase64, DecodingIsStrict) {
  struct Case {
    std::string text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {"", true, ""},        {"QQ==", true, "A"},      {"QUI=", true, "AB"},
      {"QUJD", true, "ABC"}, {"QQ", false, ""},    // padding left out
      {"QUI", false, ""},    {"QR==", false, ""},  // unused bits set
      {"QUJ=", false, ""},   {"Q===", false, ""},      {"QQ=A", false, ""},
      {"=QQQ", false, ""},   {"QU\u00e9D", false, ""},
  };
  for (const auto& c : cases) {
    auto decoded = decode_base64(c.text);
    EXPECT_EQ(decoded.has_value(), c.ok) << c.text;
    if (decoded && c.ok) {
      EXPECT_EQ(*decoded, c.bytes) << c.text;
    }
  }
  EXPECT_EQ(decode_base64("QR==").error(), "Invalid last symbol 82, offset 1.");
}

}  // namespace
}  // namespace ve::computer_rx
