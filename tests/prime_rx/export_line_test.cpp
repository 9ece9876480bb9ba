// Lines appended to export.csv in a temporary folder.
#include "src/prime_rx/export_line.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "src/platform/files/file_calls.hpp"
#include "tests/support/files.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve::prime_rx {
namespace {

TEST(ExportLine, LinesAreAppendedAfterWhatTheFileHolds) {
  testing::TempFolder folder;
  const auto file = folder.path() / "export.csv";
  testing::write_text(file, "OLD,TRK0,2025-01-01T00:00:00\n");
  ASSERT_TRUE(append_export_line(folder.path(), "A1001", "TRK9", "2025-03-04T15:20:11.25", false));
  ASSERT_TRUE(
      append_export_line(folder.path().string() + "/", "A1002", "TRK10", "2025-03-04T15:20:11.250+00:00", true));
  EXPECT_EQ(
      testing::read_text(file),
      "OLD,TRK0,2025-01-01T00:00:00\nA1001,TRK9,2025-03-04T15:20:11.25\nA1002,TRK10,2025-03-04T15:20:11.250+00:00\n");
}

// A value that would end the line or add a column is quoted, so the pharmacy
// system cannot read a second, made-up record out of one order.
TEST(ExportLine, ValuesThatWouldBreakTheLineAreQuoted) {
  struct Case {
    std::string order_id, tracking, date, line;
  };
  for (const auto& c : std::vector<Case>{
           {"A1", "TRK1", "2025-03-04T10:00:00", "A1,TRK1,2025-03-04T10:00:00\n"},
           {"A,1", "TRK1", "D", "\"A,1\",TRK1,D\n"},
           {"X\nY,TRK,2025-01-01", "TRK1", "D", "\"X\nY,TRK,2025-01-01\",TRK1,D\n"},
           {"A1", "say \"hi\"", "D", "A1,\"say \"\"hi\"\"\",D\n"},
           {"A1", "TRK1", "2025\r", "A1,TRK1,\"2025\r\"\n"},
           {"", "", "", ",,\n"},
       })
    EXPECT_EQ(export_line(c.order_id, c.tracking, c.date), c.line);
}

// Quoting keeps a comma in its column, but a line break inside quotes still
// makes two physical lines, and the pharmacy system reads one order per line.
TEST(ExportLine, AValueWithALineBreakIsRefusedAndNothingIsWritten) {
  testing::TempFolder folder;
  const auto file = folder.path() / "export.csv";
  testing::write_text(file, "OLD,TRK0,2025-01-01T00:00:00\n");
  struct Case {
    std::string order_id, tracking, date, error;
  };
  for (const auto& c : std::vector<Case>{
           {"X\nY", "TRK1", "2025-03-04T10:00:00", "the order id holds a line break"},
           {"A1", "TRK\r1", "2025-03-04T10:00:00", "the tracking number holds a line break"},
           {"A1", "TRK1", "2025-03-04T10:00:00\nB2,TRK2,2025-03-04T10:00:00", "the delivery date holds a line break"},
       }) {
    auto appended = append_export_line(folder.path(), c.order_id, c.tracking, c.date, false);
    ASSERT_FALSE(appended) << c.error;
    EXPECT_EQ(appended.error(), "Failed to write to export.csv: " + c.error);
  }
  ASSERT_TRUE(append_export_line(folder.path(), "A,1", "TRK1", "2025-03-04T10:00:00", false));
  EXPECT_EQ(testing::read_text(file), "OLD,TRK0,2025-01-01T00:00:00\n\"A,1\",TRK1,2025-03-04T10:00:00\n");
}

TEST(ExportLine, NoFolderIsNoFileAnywhere) {
  testing::TempFolder cwd;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  auto appended = append_export_line("", "A1", "TRK1", "D", false);
  std::filesystem::current_path(previous);
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error(), "export path not configured");
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

TEST(ExportLine, FoldersThatCannotTakeTheFile) {
  testing::TempFolder folder;
  auto missing = append_export_line(folder.path() / "missing", "A1", "TRK1", "D", false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Failed to open export.csv: No such file or directory (os error 2)");

  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto read_only = testing::without_file_privileges(
      [&] { return std::optional(append_export_line(folder.path(), "A1", "TRK1", "D", false)); });
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
  ASSERT_FALSE(*read_only);
  EXPECT_EQ(read_only->error(), "Failed to open export.csv: Permission denied (os error 13)");
}

// Under a file size limit that cuts the line part-way: 0 when the write failed
// and left the file as it was.
int append_beyond_the_size_limit(const std::filesystem::path& folder) {
  std::signal(SIGXFSZ, SIG_IGN);
  const auto before = std::filesystem::file_size(folder / "export.csv");
  const rlimit limit{before + 6, before + 6};
  setrlimit(RLIMIT_FSIZE, &limit);
  auto appended = append_export_line(folder, "A1", "TRK1", "2025-03-04T10:00:00", false);
  const bool failed = !appended && appended.error() == "Failed to write to export.csv: File too large (os error 27)";
  return failed && std::filesystem::file_size(folder / "export.csv") == before ? 0 : 1;
}

// The limit holds for the whole process, so the append runs in a child of its own.
TEST(ExportLineDeathTest, AWriteCutShortLeavesNoPartOfTheLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::TempFolder folder;
  testing::write_text(folder.path() / "export.csv", "OLD\n");
  EXPECT_EXIT(std::_Exit(append_beyond_the_size_limit(folder.path())), ::testing::ExitedWithCode(0), "");
}

// The disk fills up part-way through the line: the file ends as it was, so the
// pharmacy system never reads half an order.
TEST(ExportLine, AFullDiskLeavesNoPartOfTheLine) {
  testing::TempFolder folder;
  const auto file = folder.path() / "export.csv";
  testing::write_text(file, "OLD,T,D\n");
  platform::FileCalls calls = platform::file_calls();
  calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
    if (::lseek(fd, 0, SEEK_END) > 10) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, std::min<size_t>(size, 4));
  };
  const platform::ReplacedFileCalls full_disk(calls);
  auto appended = append_export_line(folder.path(), "A1", "TRK1", "2025-03-04T10:00:00", false);
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error(), "Failed to write to export.csv: No space left on device (os error 28)");
  EXPECT_EQ(testing::read_text(file), "OLD,T,D\n");
}

}  // namespace
}  // namespace ve::prime_rx
