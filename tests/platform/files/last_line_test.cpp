// The end of an appended file of lines after a stop in the middle of an append.
#include "src/platform/files/last_line.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.hpp"

namespace ve::platform {
namespace {

using namespace std::string_literals;

// ends_with_line answers whether the file closes with exactly this line, and it also repairs the
// file: an unfinished tail is removed when it is the beginning of the line, zero bytes, or the one
// followed by the other. Any other tail stays. After "A1,TRK-1,D\n", the tail "A2,TRK" goes
// because the line starts that way, while "B7,TRK" is kept because it belongs to some other line.
TEST(EndsWithLine, TellsAWholeLastLineFromACutOneAndCutsOnlyTheLinesOwnStart) {
  const std::string line = "A2,TRK-2,2025-03-04T10:00:00\n";
  struct Case {
    const char* name;
    std::string before;
    bool holds;
    // File contents expected after the call. They differ from before only in the rows with a
    // removable tail; a false answer alone does not mean the file was changed.
    std::string after;
  };
  const Case cases[] = {
      {"the line alone", line, true, line},
      {"the line after others", "A1,TRK-1,D\n" + line, true, "A1,TRK-1,D\n" + line},
      {"empty file", "", false, ""},
      {"another last line", "A1,TRK-1,D\n", false, "A1,TRK-1,D\n"},
      {"the line before another", line + "A3,TRK-3,D\n", false, line + "A3,TRK-3,D\n"},
      {"the line's end after a longer id", "XA2,TRK-2,2025-03-04T10:00:00\n", false, "XA2,TRK-2,2025-03-04T10:00:00\n"},
      {"its start cut", "A1,TRK-1,D\nA2,TRK", false, "A1,TRK-1,D\n"},
      {"all but its line feed", "A1,TRK-1,D\n" + line.substr(0, line.size() - 1), false, "A1,TRK-1,D\n"},
      {"its start cut, a file of its own", "A2,T", false, ""},
      {"its start then bytes never written", "A1,TRK-1,D\nA2,TR\0\0\0\0"s, false, "A1,TRK-1,D\n"},
      {"only bytes never written", "A1,TRK-1,D\n\0\0\0"s, false, "A1,TRK-1,D\n"},
      {"another cut line", "A1,TRK-1,D\nB7,TRK", false, "A1,TRK-1,D\nB7,TRK"},
      {"a last line longer than the line", "A1,TRK-1,D\n" + std::string(40, 'x'), false,
       "A1,TRK-1,D\n" + std::string(40, 'x')},
  };
  for (const auto& c : cases) {
    testing::TempFolder folder;
    const auto file = folder.path() / "export.csv";
    testing::write_text(file, c.before);
    auto holds = ends_with_line(file, line);
    // The outer value says whether the file could be examined, the inner one whether the line is
    // there. Stop here on an error, since dereferencing would have no answer to read.
    ASSERT_TRUE(holds) << c.name;
    EXPECT_EQ(*holds, c.holds) << c.name;
    EXPECT_EQ(testing::read_text(file), c.after) << c.name;
  }
}

// A missing file is an ordinary "no", so a first append can go ahead, while a path that exists but
// cannot be read as a file has to come back as an error.
TEST(EndsWithLine, AMissingFileDoesNotHoldItAndAFolderCannotBeRead) {
  testing::TempFolder folder;
  auto missing = ends_with_line(folder.path() / "export.csv", "A1,T,D\n");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  auto folder_itself = ends_with_line(folder.path(), "A1,T,D\n");
  ASSERT_FALSE(folder_itself);
  EXPECT_EQ(folder_itself.error().code, EISDIR);
}

}  // namespace
}  // namespace ve::platform
