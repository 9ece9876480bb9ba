// The payment amount from LORD.txt and the payment file the pharmacy picks up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "src/computer_rx/fulfil_payment_amount.hpp"
#include "src/computer_rx/fulfil_payment_file.hpp"
#include "tests/support/files.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A LORD.txt record of `count` tab-separated fields: the ticket first, the amount at 24.
std::string record(const std::string& ticket, std::size_t count, const std::string& amount = "12.50") {
  // Fields count from 0, the ticket being field 0. With count 30 the line runs f1 to f23, the
  // amount, then f25 to f29; a count below 25 leaves the amount out.
  std::string line = ticket;
  for (std::size_t i = 1; i < count; ++i) line += "\t" + (i == 24 ? amount : "f" + std::to_string(i));
  return line;
}

// Three outcomes need telling apart: the amount as written, "0.0" when no record has the ticket,
// and an empty text when the record is too short to have a field 24.
TEST(ComputerRxPaymentAmount, FromTheTicketsFirstRecord) {
  struct Case {
    std::string name;
    std::string lord;
    std::string amount;
  };
  // The quoted cases call record with an empty ticket, which yields a line starting with a tab,
  // and put the quoted ticket in front. The last case has a 25-field record after the match, which
  // does no harm because reading stops at T1.
  const Case cases[] = {
      {"field 24 of a 30-field record", record("T1", 30) + "\n" + record("T2", 30, "3.00") + "\n", "12.50"},
      {"second record, CRLF", record("T0", 30) + "\r\n" + record("T2", 30, "3.00") + "\r\n" + record("T1", 30) + "\r\n",
       "12.50"},
      {"first of two matches", record("T1", 30, "1.00") + "\n" + record("T1", 30, "2.00"), "1.00"},
      {"not in the file", record("T9", 30), "0.0"},
      {"empty file", "", "0.0"},
      {"empty lines skipped", "\n\n" + record("T1", 25) + "\n\n", "12.50"},
      {"record of 20 fields", record("T1", 20), ""},
      {"quoted ticket and amount", "\"T1\"" + record("", 30, "\"4.25\"").substr(0), "4.25"},
      {"quotes of both kinds removed", "'T1'" + record("", 30, "'7.5'"), "7.5"},
      {"letter case counts", record("t1", 30), "0.0"},
      {"a mismatch after the match is not reached", record("T1", 30) + "\n" + record("T2", 25), "12.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    testing::write_text(folder.path() / "LORD.txt", c.lord);
    auto amount = get_payment_amount("T1", folder.path().string());
    ASSERT_TRUE(amount) << amount.error();
    EXPECT_EQ(*amount, c.amount);
  }
}

// These return an error rather than "0.0", so an unreadable file is not mistaken for a ticket
// without a record.
TEST(ComputerRxPaymentAmount, FailuresBeforeTheMatch) {
  testing::TempFolder folder;
  EXPECT_FALSE(get_payment_amount("T1", folder.path().string()));  // no file

  // The first record sets the expected number of fields, 30. T2 with 25 breaks it before T1 is
  // reached, so the valid T1 record does not help.
  testing::write_text(folder.path() / "LORD.txt", record("T0", 30) + "\n" + record("T2", 25) + "\n" + record("T1", 30));
  auto mismatch = get_payment_amount("T1", folder.path().string());
  ASSERT_FALSE(mismatch);
  EXPECT_THAT(mismatch.error(), HasSubstr("found record with 25 fields"));

  // The stray byte sits in the last field of T1's own record, far from the amount, and still fails
  // the lookup.
  testing::write_text(folder.path() / "LORD.txt", record("T1", 30) + "\xff");
  EXPECT_FALSE(get_payment_amount("T1", folder.path().string()));  // not UTF-8
}

// Matters on file systems that tell LORD.TXT and LORD.txt apart.
TEST(ComputerRxPaymentAmount, TheFileNameIgnoresLetterCase) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / "LORD.TXT", record("T1", 30));
  EXPECT_EQ(get_payment_amount("T1", folder.path().string()), "12.50");
}

TEST(ComputerRxPaymentFile, ExactBytesUnderTheTicketsName) {
  testing::TempFolder folder;
  ASSERT_TRUE(write_payment_file(folder.path().string(), "T100", "12.50", "03/07/2025"));
  // Five fields parted by tabs, with no line end. The minus sign is put in front of the amount as
  // text, so 12.50 becomes -12.50 and an empty amount leaves a lone minus.
  EXPECT_EQ(testing::read_text(folder.path() / "PAYMENTT100.TXT"), "T100\t3\tLUMO OVERNIGHT\t03/07/2025\t-12.50");
  ASSERT_TRUE(write_payment_file(folder.path().string(), "T100", "", ""));
  EXPECT_EQ(testing::read_text(folder.path() / "PAYMENTT100.TXT"), "T100\t3\tLUMO OVERNIGHT\t\t-");
  // Replaced whole, and no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

// The ticket becomes part of the file name, so an empty one and those with separators or control
// characters are refused before anything is written.
TEST(ComputerRxPaymentFile, TicketsThatWouldNameAnotherFileAreRefused) {
  // The literal is split after \0 because "\01" would be read as one octal escape, and the length
  // 3 keeps the text from ending at the zero byte.
  const std::string tickets[] = {"",
                                 "../T1",
                                 "..\\T1",
                                 "a/b",
                                 std::string("T\0"
                                             "1",
                                             3),
                                 "T\n1",
                                 "T\x7f"};
  for (const auto& ticket : tickets) {
    testing::TempFolder folder;
    // The target is a subfolder, so a file that landed one level up would show as a second entry
    // beside io in the last check.
    fs::create_directories(folder.path() / "io");
    EXPECT_FALSE(write_payment_file((folder.path() / "io").string(), ticket, "1.00", "")) << ticket;
    EXPECT_TRUE(fs::is_empty(folder.path() / "io")) << ticket;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1) << ticket;
  }
}

TEST(ComputerRxPaymentFile, AMissingFolderIsNotCreated) {
  testing::TempFolder folder;
  const auto missing = folder.path() / "share";
  EXPECT_FALSE(write_payment_file(missing.string(), "T1", "1.00", ""));
  EXPECT_FALSE(fs::exists(missing));
  // An empty folder is refused too; joined with a file name it would give a relative path, which
  // means the working directory.
  EXPECT_FALSE(write_payment_file("", "T1", "1.00", ""));
}

}  // namespace
}  // namespace ve::computer_rx
