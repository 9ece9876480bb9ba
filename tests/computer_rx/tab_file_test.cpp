// Reading ComputerRx order files into rows.
#include "src/computer_rx/tab_file.hpp"

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace ve::computer_rx {
namespace {

// Each text goes through the splitter alone, without a file or quote removal. White space includes
// Unicode blanks: a line with only U+2003 is dropped, and U+00A0 around x is trimmed. Blank lines
// vanish, but blank columns stay, as later columns are found by position.
TEST(TabFileRows, SplitsLinesAndColumnsAsThePharmacyWritesThem) {
  struct Case {
    const char* name;
    std::string text;
    TabRows rows;
  };
  const Case cases[] = {
      {"LF", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
      {"CRLF gives the same rows", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
      {"no line end after the last line", "a\nb", {{"a"}, {"b"}}},
      {"blank and white-space lines are skipped", "\n  \n\t\t\na\n \r\n\xE2\x80\x83\n", {{"a"}}},
      {"a leading tab gives an empty column 0", "\tA\tB", {{"", "A", "B"}}},
      {"a trailing tab gives an empty last column", "A\t", {{"A", ""}}},
      {"columns are trimmed, a column of blanks is empty",
       "  Main St  \t   \t\xC2\xA0x\xC2\xA0",
       {{"Main St", "", "x"}}},
      {"a CR that does not end a line stays until trimmed", "a\rb\tc\r", {{"a\rb", "c"}}},
      {"nothing at all", "", {}},
      {"columns past the sixteenth are not kept",
       "0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\nx\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
       {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"},
        [] {
          // The x line has more tabs than there are kept columns, so the row is cut to sixteen: x
          // and fifteen empty strings.
          TabRow row(kKeptColumns);
          row[0] = "x";
          return row;
        }()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_tab_rows(c.text), c.rows);
  }
}

TEST(TabFileRows, QuotesOfBothKindsGoEverywhere) {
  EXPECT_EQ(strip_quote_chars("O'Neil \"Jr\"\t''"), "ONeil Jr\t");
  // A line that held only quotes is blank once they are gone.
  testing::TempFolder dir;
  // Quotes go before the lines are split. The second line is then empty and gives no row, rather
  // than a row with one empty column.
  testing::write_text(dir.path() / "a.tab", "\"x\"\t'O'Neil'\n\"\"\n");
  EXPECT_EQ(parse_tab_file(dir.path() / "a.tab"), (TabRows{{"x", "ONeil"}}));
}

TEST(TabFileRows, UnreadableFilesGiveTheFileSystemsText) {
  testing::TempFolder dir;
  // The byte E9 opens a multi-byte sequence in UTF-8, and a tab cannot continue it, so the whole
  // file is refused.
  testing::write_text(dir.path() / "latin1.tab", "Jos\xE9\tx");
  EXPECT_EQ(parse_tab_file(dir.path() / "latin1.tab").error().text, "stream did not contain valid UTF-8");
  EXPECT_EQ(parse_tab_file(dir.path() / "gone.tab").error().text, "No such file or directory (os error 2)");
  EXPECT_FALSE(parse_tab_file(dir.path() / "gone.tab").error().too_large);
}

TEST(TabFileRows, AFileOverTheLimitIsNotRead) {
  testing::TempFolder dir;
  const auto path = dir.path() / "big.tab";
  std::string text = "a\tb\n";
  // Padding with line ends brings the file to exactly the limit without adding rows, as blank
  // lines are skipped.
  text.resize(tab_file_limit, '\n');
  testing::write_text(path, text);
  EXPECT_EQ(parse_tab_file(path), (TabRows{{"a", "b"}})) << "a file of just the limit is read";

  // One byte more crosses the limit. The too_large flag sets this refusal apart from a file that
  // cannot be read.
  testing::write_text(path, text + "\n");
  const auto refused = parse_tab_file(path);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().too_large);
  EXPECT_EQ(refused.error().text,
            "the file is larger than 16 MiB, far more than an order holds: it is not read and is left as it is");
}

}  // namespace
}  // namespace ve::computer_rx
