/*
 * Checks the log writer that the free functions info, warn, error, debug and trace write through.
 * Opening it creates the folder and two files, one named after the product and one called
 * logs.log, and a record that passes the filter goes to both. The writer is shared by the process:
 * opening again replaces it, and while none is open lines go to standard error. Tests close it
 * before comparing, except where the point is that a line can be read while the writer is still
 * open.
 */
#include "src/platform/log/log_writer.hpp"

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/log/log.hpp"
#include "tests/platform/log/log_test_support.hpp"

namespace ve::log {
namespace {

namespace fs = std::filesystem;
using test::fixed_time;
using test::read_text;
using test::TempFolder;
using test::write_text;
using ::testing::HasSubstr;

class LogWriter : public ::testing::Test {
 protected:
  // Several tests have already closed the writer by this point, so closing has to be repeatable.
  void TearDown() override { close_log_writer(); }

  // The folder is a parameter because some tests need one that does not exist yet, cannot be
  // created, or is a second one.
  LogWriterConfig config(const fs::path& folder) const {
    LogWriterConfig c;
    c.folder = folder;
    c.product_name = "Verudoraz Evoruduz";
    c.to_stdout = false;
    c.error_only_targets = {"app::db::tds::connection"};
    c.clock = fixed_time;
    return c;
  }

  TempFolder tmp;
};

TEST_F(LogWriter, BothFilesGetTheSameFilteredLines) {
  const fs::path folder = tmp.path() / "nested" / "logs";  // created on open
  ASSERT_TRUE(open_log_writer(config(folder)));
  info("app::watcher", "started");
  debug("app::watcher", "dropped");
  trace("app::watcher", "dropped");
  info("app::db::tds::connection", "dropped");
  error("app::db::tds::connection", "login failed");
  // Kept although its target begins with the error-only name: without "::" after that name it is
  // another module.
  warn("app::db::tds::connectionpool", "kept");
  close_log_writer();

  const std::string expected =
      "[2026-01-05][14:03:07][app::watcher][INFO] started\n"
      "[2026-01-05][14:03:07][app::db::tds::connection][ERROR] login failed\n"
      "[2026-01-05][14:03:07][app::db::tds::connectionpool][WARN] kept\n";
  EXPECT_EQ(read_text(folder / "Verudoraz Evoruduz.log"), expected);
  EXPECT_EQ(read_text(folder / "logs.log"), expected);
}

// Read while still open: a line must be on disk before a crash could take it.
TEST_F(LogWriter, AppendsAndEachLineIsOnDiskAtOnce) {
  write_text(tmp.path() / "logs.log", "earlier run\n");
  ASSERT_TRUE(open_log_writer(config(tmp.path())));
  info("t", "now");
  EXPECT_EQ(read_text(tmp.path() / "logs.log"), "earlier run\n[2026-01-05][14:03:07][t][INFO] now\n");
}

TEST_F(LogWriter, WithoutWriterLinesGoToStandardError) {
  // Makes sure no writer is open, since that is the condition under test.
  close_log_writer();
  ::testing::internal::CaptureStderr();
  info("app::start", "before open");
  debug("app::start", "dropped");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // No config is in force, so the stamp comes from the real clock and only the start of the year
  // can be checked.
  EXPECT_THAT(err, ::testing::StartsWith("[20"));
  EXPECT_THAT(err, ::testing::EndsWith("][app::start][INFO] before open\n"));
  EXPECT_THAT(err, ::testing::Not(HasSubstr("dropped")));
}

// The second open happens without a close in between. Each folder must end up with its own line
// only, which shows that the first writer no longer receives anything.
TEST_F(LogWriter, OpeningAgainReplacesTheWriter) {
  TempFolder second;
  ASSERT_TRUE(open_log_writer(config(tmp.path())));
  info("t", "first");
  ASSERT_TRUE(open_log_writer(config(second.path())));
  info("t", "second");
  close_log_writer();
  EXPECT_EQ(read_text(tmp.path() / "logs.log"), "[2026-01-05][14:03:07][t][INFO] first\n");
  EXPECT_EQ(read_text(second.path() / "logs.log"), "[2026-01-05][14:03:07][t][INFO] second\n");
}

TEST_F(LogWriter, ConcurrentLinesStayWhole) {
  ASSERT_TRUE(open_log_writer(config(tmp.path())));
  constexpr int kThreads = 8, kLines = 200;
  const std::string body(300, 'x');
  std::vector<std::thread> threads;
  // Each thread takes its own copy of t; by reference it would read a loop variable that goes on
  // changing. The number becomes the target, t0 to t7.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) info("t" + std::to_string(t), body);
    });
  for (auto& th : threads) th.join();
  close_log_writer();

  std::istringstream lines(read_text(tmp.path() / "logs.log"));
  int count = 0;
  // A line mixed with another would break the pattern, and a lost or split one would change the
  // total of 8 × 200 = 1600.
  for (std::string line; std::getline(lines, line); ++count)
    ASSERT_THAT(line, ::testing::MatchesRegex(R"(\[2026-01-05\]\[14:03:07\]\[t[0-7]\]\[INFO\] x+)"));
  EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogWriter, FolderThatCannotBeCreatedIsAnError) {
  // A plain file stands where a parent folder is needed, so creating the folder fails with ENOTDIR
  // for any user, root included.
  write_text(tmp.path() / "plain-file", "");
  const fs::path folder = tmp.path() / "plain-file" / "logs";
  const auto opened = open_log_writer(config(folder));
  ASSERT_FALSE(opened);
  EXPECT_THAT(opened.error(), HasSubstr(folder.string()));
  EXPECT_THAT(opened.error(), HasSubstr("Not a directory"));
}

// The name becomes a file name with ".log" added. An empty one would give just ".log", "logs"
// would collide with the second file, and "../elsewhere" would leave the folder.
TEST_F(LogWriter, ProductNamesThatWouldMisplaceTheFileAreRefused) {
  for (const char* name : {"", "logs", "../elsewhere"}) {
    LogWriterConfig c = config(tmp.path());
    c.product_name = name;
    EXPECT_FALSE(open_log_writer(c)) << '"' << name << '"';
  }
  // The refusal must come before anything is created on disk.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
}  // namespace ve::log
