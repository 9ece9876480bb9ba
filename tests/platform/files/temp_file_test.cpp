/*
 * Exercises TempFile against real folders, from drawing a name through writing to removal at the
 * end of the object's life. Names come either from the built-in random source or from a callback
 * passed to create, which lets a test force collisions or a known path. Failures are compared as
 * whole messages, so their wording, number and quoted path are fixed here. Some tests change
 * process-wide state such as a resource limit, a signal handler or TMPDIR, and put it back before
 * they end.
 */
#include "src/platform/files/temp_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

// Copies by range and not up to a terminator, so zero bytes inside the text are kept.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(TempFile, IsCreatedPrivateUnderARandomNameAndGoneAfterwards) {
  testing::TempFolder folder;
  fs::path path;
  {
    auto first = TempFile::create(folder.path(), ".tmp", ".pdf");
    auto second = TempFile::create(folder.path(), ".tmp", ".pdf");
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    path = first->path();
    EXPECT_EQ(path.parent_path(), folder.path());
    // Six random characters sit between the given prefix and suffix; the two dots are escaped
    // because they are literal parts of the name.
    EXPECT_THAT(path.filename().string(), MatchesRegex(R"(\.tmp[A-Za-z0-9]{6}\.pdf)"));
    EXPECT_NE(second->path(), path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 keeps the set-id and sticky bits as well as the permissions, so 0600 means
    // read and write for the owner and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The explicit length of 7 is needed: built from the literal alone, the string would end at
    // the zero byte after 5 characters.
    ASSERT_TRUE(first->write_all(bytes_of(std::string("%PDF-\0\xff", 7))));
    EXPECT_EQ(testing::read_text(path), std::string("%PDF-\0\xff", 7));
  }
  // Both objects went out of scope with the block above, and their files must have gone with them.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(TempFile, ATakenNameIsNeverOpenedAndTheNextIsDrawn) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / ".tmpAAAAAA.pdf", "someone else's");
  std::vector<std::string> names = {"AAAAAA", "BBBBBB"};
  std::size_t draws = 0;
  // The first draw hits the existing file and the second is free. A third draw would run past the
  // end of names.
  auto file = TempFile::create(folder.path(), ".tmp", ".pdf", [&] { return names[draws++]; });
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->path(), folder.path() / ".tmpBBBBBB.pdf");
  ASSERT_TRUE(file->write_all(bytes_of("mine")));
  EXPECT_EQ(testing::read_text(folder.path() / ".tmpAAAAAA.pdf"), "someone else's");
}

TEST(TempFile, GivesUpAfter65536TakenNames) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / ".tmpAAAAAA.pdf", "");
  std::size_t draws = 0;
  auto file = TempFile::create(folder.path(), ".tmp", ".pdf", [&] {
    ++draws;
    return std::string("AAAAAA");
  });
  ASSERT_FALSE(file);
  // Each attempt draws one name, so the count of draws is the count of attempts, the first
  // included.
  EXPECT_EQ(draws, 65536u);
  EXPECT_EQ(file.error(), "too many temporary files exist at path \"" + folder.path().string() + "\"");
}

TEST(TempFile, AFolderThatCannotTakeTheFileNamesTheAttemptedPathQuoted) {
  testing::TempFolder parent;
  const fs::path folder = parent.path() / "a \"quoted\" \\ folder";
  fs::create_directory(folder);
  chmod(folder.c_str(), 0555);
  // Mode bits do not hold back a root process, so the attempt runs without those privileges.
  // Either outcome is turned into a string, so an unexpected success shows up as "created".
  auto error = testing::without_file_privileges([&] {
    auto file = TempFile::create(folder, ".tmp", ".pdf", [] { return std::string("XyZ123"); });
    return file ? std::string("created") : file.error();
  });
  EXPECT_EQ(error, "Permission denied (os error 13) at path \"" + parent.path().string() +
                       "/a \\\"quoted\\\" \\\\ folder/.tmpXyZ123.pdf\"");
}

TEST(TempFile, AWriteThatFailsPartWayNamesTheFile) {
  testing::TempFolder folder;
  auto file = TempFile::create(folder.path(), ".tmp", ".pdf");
  ASSERT_TRUE(file) << file.error();
  // A file size limit stops the write after the first kilobyte.
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
  // with EFBIG instead, which is the error 27 expected below.
  auto* previous_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  auto written = file->write_all(std::vector<std::uint8_t>(4096, 'x'));
  // Limit and handler are restored before the assertions, because a failed ASSERT leaves the
  // function at once and later tests would inherit the 1024 byte limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previous_handler);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "File too large (os error 27) at path \"" + file->path().string() + "\"");
}

TEST(TempFile, TheTemporaryFolderIsTmpdirWhenSet) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  const std::string previous = saved ? saved : "";
  setenv("TMPDIR", "/var/ve-tmp", 1);
  EXPECT_EQ(temp_dir(), fs::path("/var/ve-tmp"));
  // An empty TMPDIR counts as unset; taken literally it would give an empty path.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
  unsetenv("TMPDIR");
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
  if (saved) setenv("TMPDIR", previous.c_str(), 1);
}

}  // namespace
}  // namespace ve::platform
