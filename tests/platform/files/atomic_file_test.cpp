/*
 * Checks that replacing a file is all or nothing. Individual system calls are swapped for failing
 * or short ones, then the target's content and the folder's listing are inspected. The listing
 * matters as much as the content, because a leftover temporary file would appear there.
 */
#include "src/platform/files/atomic_file.hpp"

#include <unistd.h>

#include <cerrno>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/files/file_calls.hpp"
#include "tests/support/files.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// Sorted because `directory_iterator` promises no order.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The disk fills up after the first few bytes of the new content.
ssize_t fails_after_four_bytes(int fd, const void* data, size_t size) {
  // The file offset serves as the counter, so no state is needed between calls: at offset 0 up to
  // 4 bytes are written, and at offset 4 the next call fails with ENOSPC.
  if (lseek(fd, 0, SEEK_CUR) >= 4) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, std::min<size_t>(size, 4));
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "settings.json";
  write_text(target, R"({"settings":{"old":true}})");

  // Starts from the current set of calls, so everything but `write` keeps working for real.
  FileCalls calls = file_calls();
  calls.write = fails_after_four_bytes;
  const ReplacedFileCalls full_disk(calls);
  auto written = write_file_atomically(target, R"({"settings":{"new":true,"more":"than four bytes"}})");
  ASSERT_FALSE(written);
  EXPECT_THAT(written.error(), HasSubstr("No space left on device (os error 28)"));
  EXPECT_EQ(read_text(target), R"({"settings":{"old":true}})");
  // The target is the sole name left, so the partly written temporary file is gone.
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicFile, ShortWritesAreContinuedAndMissingFoldersMade) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "new" / "nested" / "store.json";
  const std::string content = "{\"a\":1}\n";
  FileCalls calls = file_calls();
  // Ignores the requested size and writes one byte. The 8 bytes of content therefore need eight
  // calls, and a writer that took a short count for success would leave a single "{".
  calls.write = [](int fd, const void* data, size_t) { return ::write(fd, data, 1); };
  const ReplacedFileCalls one_byte_at_a_time(calls);
  ASSERT_TRUE(write_file_atomically(target, content));
  EXPECT_EQ(read_text(target), content);
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"store.json"});
}

TEST(AtomicFile, ATargetThatCannotBeReplacedIsReportedAndCleanedUp) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "settings.json";
  fs::create_directories(target / "occupied");
  auto written = write_file_atomically(target, "{}");
  ASSERT_FALSE(written);
  EXPECT_THAT(written.error(), HasSubstr("cannot replace " + target.string()));
  // The single name is the folder that blocked the replacement.
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicFile, AFailingRenameLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "settings.json";
  write_text(target, R"({"settings":{"old":true}})");
  FileCalls calls = file_calls();
  // Here the content has been written in full and the last step fails, so cleanup after a complete
  // temporary file is covered too.
  calls.rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  const ReplacedFileCalls failing_rename(calls);
  auto written = write_file_atomically(target, R"({"settings":{"new":true}})");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "cannot replace " + target.string() + ": Input/output error (os error 5)");
  EXPECT_EQ(read_text(target), R"({"settings":{"old":true}})");
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace ve::platform
