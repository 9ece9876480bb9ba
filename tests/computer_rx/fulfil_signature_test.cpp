// The signature image written beside the payment file, from each kind of text
// the courier may send.
#include "src/computer_rx/fulfil_signature.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "src/computer_rx/fulfil_base64.hpp"
#include "src/platform/print/png_image.hpp"
#include "tests/computer_rx/signature_fixtures.hpp"
#include "tests/support/files.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::computer_rx {
namespace {

using ::testing::HasSubstr;

// Signature texts go through the whole path from the courier's string to a file in a temporary
// folder, and the log shows which branch handled them. A data URL is converted and has to end as a
// readable PNG, while plain Base64 is decoded and stored byte for byte. Text that fails in
// splitting, decoding or conversion leaves the folder empty. The later tests take single parts of
// that path: a failed write, the shortening of text for the log, and the error texts of the
// conversion.
TEST(ComputerRxSignature, EachKindOfTextGivesItsFileOrNone) {
  // The length of 11 is needed because the fifth byte is zero: without it the string would end
  // after four bytes.
  const std::string jpeg_like = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + "not really an image";
  const std::string jpeg_base64 = "/9j/4AAQSkZJRgBub3QgcmVhbGx5IGFuIGltYWdl";
  // The Base64 text is written by hand, so it is first proved to stand for these bytes; the Bytes
  // rows below depend on it.
  ASSERT_EQ(decode_base64(jpeg_base64), jpeg_like);
  struct Case {
    std::string name;
    std::string signature;
    enum { Png, Bytes, None } file;
    std::string log;  // a line the case writes
  };
  const Case cases[] = {
      {"data URL", testing::png_data_url(), Case::Png, "convert_to_png SUCCESS"},
      {"data URL, wrapped and quoted", "\"data:image/png;base64,\r\n" + testing::kTinyPngBase64 + "\"", Case::Png, ""},
      {"plain Base64 of any bytes", jpeg_base64, Case::Bytes, "save_image completed (no-conversion branch)"},
      {"plain Base64 broken over lines", "/9j/4AAQSkZJRgBub3\r\nQgcmVhbGx5IGFuIGltYWdl", Case::Bytes, ""},
      {"marker without a comma", "base64 QUJD", Case::None, "Split on comma FAILED (no comma found)"},
      {"padding missing", "QUI", Case::None, "Base64 decode FAILED"},
      {"data URL of no image", "data:image/png;base64,QUJD", Case::None, "Image decode failed: "},
      {"data URL, empty data", "data:image/png;base64,", Case::None, "convert_to_png FAILED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per row keeps a T100.bmp from an earlier row from passing for this one's.
    testing::TempFolder folder;
    testing::LogCapture capture;
    get_and_update_signatures("T100", c.signature, folder.path().string(), true);
    const auto file = folder.path() / "T100.bmp";
    switch (c.file) {
      case Case::Png: {
        ASSERT_TRUE(std::filesystem::exists(file));
        const std::string bytes = testing::read_text(file);
        EXPECT_TRUE(testing::is_png(bytes));
        // Reading the file back through the image code asks more than a look at its format.
        EXPECT_TRUE(platform::reencode_as_png(bytes));
        break;
      }
      case Case::Bytes:
        EXPECT_EQ(testing::read_text(file), jpeg_like);
        break;
      case Case::None:
        EXPECT_FALSE(std::filesystem::exists(file));
        break;
    }
    // Counting the folder's entries also catches a stray second file, which the check on T100.bmp
    // alone would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), c.file == Case::None ? 0 : 1);
    EXPECT_THAT(capture.text(), HasSubstr(c.log));
  }
}

TEST(ComputerRxSignature, AFailedWriteIsLogged) {
  testing::TempFolder folder;
  // A plain file stands where the folder should be, so nothing can be created below it. The
  // signature itself is good, which leaves the write as the step that fails.
  const auto not_a_folder = folder.path() / "file";
  testing::write_text(not_a_folder, "x");
  testing::LogCapture capture;
  get_and_update_signatures("T100", testing::png_data_url(), not_a_folder.string(), true);
  EXPECT_THAT(capture.text(),
              HasSubstr("[ERROR] [get_and_update_signatures] Saving signature FAILED | ticket_number=T100"));
}

TEST(ComputerRxSignature, PreviewsEndOnACharacterBoundary) {
  const std::string ascii(100, 'a');
  EXPECT_EQ(log_preview(ascii), std::string(80, 'a'));
  EXPECT_EQ(log_preview("short"), "short");
  // The 80th byte is the middle of a two-byte character.
  const std::string straddling = std::string(79, 'a') + "\u00e9" + "zz";
  // The accented letter takes bytes 80 and 81. Cutting at 80 would leave half of it, so the
  // preview stops at 79.
  EXPECT_EQ(log_preview(straddling), std::string(79, 'a'));
}

TEST(ComputerRxSignature, ConversionErrorsSayWhichStepFailed) {
  EXPECT_THAT(convert_to_png("QUI").error(), ::testing::StartsWith("Base64 Decode failed: "));
  // This text passes the Base64 step and fails as an image, whereas the three characters above
  // already fail in decoding.
  EXPECT_THAT(convert_to_png("QUJD").error(), ::testing::StartsWith("Image decode failed: "));
  auto png = convert_to_png(testing::kTinyPngBase64);
  ASSERT_TRUE(png) << png.error();
  EXPECT_TRUE(testing::is_png(*png));
}

}  // namespace
}  // namespace ve::computer_rx
