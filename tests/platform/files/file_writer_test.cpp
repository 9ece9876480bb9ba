/*
 * Covers two ways of writing a file: creating one under a name that must be new, and streaming
 * into one that may already exist. Replaced system calls provoke a full disk, a failed flush and
 * short writes. The tests then check which step and error code are reported and what remains on
 * disk.
 */
#include "src/platform/files/file_writer.hpp"

#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "src/platform/files/file_calls.hpp"
#include "tests/support/files.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

ssize_t full_disk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}
int failing_sync(int) {
  errno = EIO;
  return -1;
}

TEST(CreateNewFile, WritesOnlyANewNameAndLeavesNothingHalfWritten) {
  struct Case {
    const char* name;
    bool existing;
    ssize_t (*write)(int, const void*, size_t);
    int (*fsync)(int);
    int step;  // -1 when the file is created
    int code;
    const char* left;  // what the name holds afterwards, or null for no file
  };
  // The file is removed after a failure if this call created it, but a file that was there before
  // keeps its rows. A failed flush is reported as the Write step, the same as a failed write.
  const Case cases[] = {
      {"a new name", false, nullptr, nullptr, -1, 0, "new rows"},
      {"a name taken", true, nullptr, nullptr, static_cast<int>(FileFailure::Step::Open), EEXIST, "old rows"},
      {"a full disk", false, full_disk, nullptr, static_cast<int>(FileFailure::Step::Write), ENOSPC, nullptr},
      {"a failing flush", false, nullptr, failing_sync, static_cast<int>(FileFailure::Step::Write), EIO, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    const fs::path file = tmp.path() / "copy.csv";
    if (c.existing) write_text(file, "old rows");
    FileCalls calls = file_calls();
    // A null entry in the table keeps the real call.
    if (c.write) calls.write = c.write;
    if (c.fsync) calls.fsync = c.fsync;
    const ReplacedFileCalls replaced(calls);
    auto created = create_new_file(file, "new rows");
    // `step` is an int so that -1 can stand for success beside the cast enum values.
    ASSERT_EQ(created.has_value(), c.step < 0);
    if (!created) {
      EXPECT_EQ(static_cast<int>(created.error().step), c.step);
      EXPECT_EQ(created.error().code, c.code);
    }
    ASSERT_EQ(fs::exists(file), c.left != nullptr);
    if (c.left) {
      EXPECT_EQ(read_text(file), c.left);
    }
  }
}

TEST(FileWriter, EmptiesAnExistingFileAndContinuesShortWrites) {
  TempFolder tmp;
  const fs::path file = tmp.path() / "package.part";
  // Longer than the 9 bytes written below, so a missing truncation would leave a visible tail.
  write_text(file, "an earlier, longer download");
  FileCalls calls = file_calls();
  calls.write = [](int fd, const void* data, size_t) { return ::write(fd, data, 1); };
  const ReplacedFileCalls one_byte_at_a_time(calls);
  auto writer = FileWriter::create(file, FileWriter::Existing::empty);
  ASSERT_TRUE(writer);
  // Two writes must follow on from one another, even though the replaced call takes a single byte
  // at a time.
  ASSERT_TRUE(writer->write("new "));
  ASSERT_TRUE(writer->write("bytes"));
  ASSERT_TRUE(writer->close());
  EXPECT_EQ(read_text(file), "new bytes");
}

}  // namespace
}  // namespace ve::platform
