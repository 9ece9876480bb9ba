/*
 * Checks what happens to large log files when the writer opens. A log over the size limit is
 * renamed with a UTC stamp, its older stamped files are pruned to a keep count, and a fresh log is
 * started. Each test lays out a temporary folder, does one short run with a fixed clock and then
 * looks at names and contents. Because of that clock the newly rotated name is known beforehand,
 * and the older files get stamps from a year before it. The writer is shared by the process, so it
 * has to be closed between runs.
 */
#include "src/platform/log/log_rotation.hpp"

#include <cstdio>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/log/log.hpp"
#include "src/platform/log/log_time.hpp"
#include "src/platform/log/log_writer.hpp"
#include "tests/platform/log/log_test_support.hpp"

namespace ve::log {
namespace {

namespace fs = std::filesystem;
using test::fixed_time;
using test::read_text;
using test::TempFolder;
using test::write_text;
using ::testing::HasSubstr;

constexpr const char* kProduct = "Verudoraz Evoruduz";
// What info("t", "new run") leaves in a file under the fixed clock. Keep it in step with run_once,
// as contents are compared in full.
constexpr const char* kLine = "[2026-01-05][14:03:07][t][INFO] new run\n";

// Builds the expected name with the real file_stamp, for example logs_2026-01-05_14-03-07.log for
// the fixed time.
std::string rotated(std::string_view log_name, std::chrono::system_clock::time_point t) {
  return std::string(log_name) + "_" + file_stamp(t) + ".log";
}

// Rotated-name stamps one second apart, oldest first.
std::chrono::system_clock::time_point nth_old(int i) {
  using namespace std::chrono;
  // Index 0 is 2024-12-31 23:59:00 and index 60 is already 2025-01-01 00:00:00, so the order must
  // hold across a change of year. Even index 49999, at 13:52:19 on 1 January 2025, is older than
  // the fixed time.
  return sys_days{2024y / December / 31} + 23h + 59min + seconds(i);
}

// Creates an empty file; one already there would be truncated.
void touch(const fs::path& p) {
  if (std::FILE* f = std::fopen(p.c_str(), "w")) std::fclose(f);
}

// A set makes the comparison independent of the order in which the directory is listed.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class LogRotation : public ::testing::Test {
 protected:
  // Runs before tmp is destroyed, so the writer is closed while its folder still exists, also when
  // a test stopped early.
  void TearDown() override { close_log_writer(); }

  // The keep count and rotate_at_open are left at their defaults; tests that need other values
  // change the copy they get.
  LogWriterConfig config() const {
    LogWriterConfig c;
    c.folder = tmp.path();
    c.product_name = kProduct;
    c.to_stdout = false;
    c.clock = fixed_time;
    return c;
  }

  // Opens with rotation, writes one line and closes, as one short run of the app.
  void run_once(const LogWriterConfig& c) {
    const auto opened = open_log_writer(c);
    ASSERT_TRUE(opened) << opened.error();
    info("t", "new run");
    close_log_writer();
  }

  fs::path at(const std::string& name) const { return tmp.path() / name; }

  TempFolder tmp;
};

// The whole name must match: log name, underscore, date, underscore, time, ".log". Anything
// before, after or in place of a digit makes it a foreign file, which matters because matching
// names may be deleted.
TEST(LogRotationNames, OnlyNameUnderscoreStampLogCounts) {
  const struct {
    const char* file;
    const char* log;
    bool rotated;
  } cases[] = {
      {"logs_2026-01-05_14-03-07.log", "logs", true},
      {"Verudoraz Evoruduz_2026-01-05_14-03-07.log", "Verudoraz Evoruduz", true},
      {"Verudoraz Evoruduz_2026-01-05_14-03-07.log", "logs", false},
      {"logs_2026-01-05_14-03-07.log", "Verudoraz Evoruduz", false},
      {"logs.log", "logs", false},
      {"logs_2026-01-05_14-03-07.log.bak", "logs", false},
      {"logs_old.log", "logs", false},
      {"logs_2026-01-05_14-03-0x.log", "logs", false},
      {"logs_2026-01-05-14-03-07.log", "logs", false},
      {"logs_2026-01-05_14-03-07_2.log", "logs", false},
      {"logsx_2026-01-05_14-03-07.log", "logs", false},
      {"logs-2026-01-05_14-03-07.log", "logs", false},
      {"x_logs_2026-01-05_14-03-07.log", "logs", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_rotated_name(c.file, c.log), c.rotated) << c.file << " for " << c.log;
}

// The limit is exclusive: 40000 bytes stay in place and 40001 are moved. Both logs are tried,
// since each is measured by its own size.
TEST_F(LogRotation, OnlyAFileOverTheLimitIsMovedAside) {
  const struct {
    const char* log;
    std::size_t size;
    bool rotated;
  } cases[] = {
      {"logs", 40000, false},
      {"logs", 40001, true},
      {kProduct, 40000, false},
      {kProduct, 40001, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.log) + " at " + std::to_string(c.size));
    // Each case starts from an empty folder, or files left by the one before would spoil the count
    // of names.
    fs::remove_all(tmp.path());
    fs::create_directory(tmp.path());
    const std::string old(c.size, 'a');
    write_text(at(std::string(c.log) + ".log"), old);
    run_once(config());

    // The log that did not exist before must simply be created with the new line, whatever
    // happened to its neighbour.
    const std::string other = std::string(c.log) == "logs" ? kProduct : "logs";
    EXPECT_EQ(read_text(at(other + ".log")), kLine);
    if (c.rotated) {
      EXPECT_EQ(read_text(at(rotated(c.log, fixed_time()))), old);
      EXPECT_EQ(read_text(at(std::string(c.log) + ".log")), kLine);
      // The rotated file, its fresh successor and the other log.
      EXPECT_EQ(names_in(tmp.path()).size(), 3u);
    } else {
      EXPECT_EQ(read_text(at(std::string(c.log) + ".log")), old + kLine);
      EXPECT_EQ(names_in(tmp.path()).size(), 2u);
    }
  }
}

// The keep count covers the files already rotated before this run, and the one just moved aside
// comes on top. With 5 present and 3 to keep, indexes 0 and 1 go, and four rotated files of that
// log remain.
TEST_F(LogRotation, OldestRotatedFilesArePrunedDownToTheKeepCount) {
  const struct {
    int present;
    int removed;
  } cases[] = {{3, 0}, {5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.present) + " present");
    fs::remove_all(tmp.path());
    fs::create_directory(tmp.path());
    // Made newest first, so directory order and creation order both differ from stamp order.
    for (int i = c.present - 1; i >= 0; --i) {
      touch(at(rotated("logs", nth_old(i))));
      touch(at(rotated(kProduct, nth_old(i))));
    }
    // Names close to the pattern but not matching it; pruning has to leave them alone, however old
    // their dates look.
    const std::set<std::string> lookalikes{"logs_old.log", "logs_2000-01-01_00-00-00.log.bak", "logs_2000-01-01.log"};
    for (const auto& n : lookalikes) touch(at(n));
    // Only this log is over the limit, so it alone is rotated.
    write_text(at("logs.log"), std::string(40001, 'a'));

    LogWriterConfig cfg = config();
    cfg.keep_rotated = 3;
    run_once(cfg);

    std::set<std::string> expected = lookalikes;
    expected.insert({"logs.log", std::string(kProduct) + ".log", rotated("logs", fixed_time())});
    for (int i = 0; i < c.present; ++i) {
      if (i >= c.removed) expected.insert(rotated("logs", nth_old(i)));
      expected.insert(rotated(kProduct, nth_old(i)));  // the other log's files are not its to prune
    }
    EXPECT_EQ(names_in(tmp.path()), expected);
  }
}

TEST_F(LogRotation, DefaultKeepsTheNewest49998) {
  constexpr int kPresent = 50000;
  for (int i = 0; i < kPresent; ++i) touch(at(rotated("logs", nth_old(i))));
  write_text(at("logs.log"), std::string(40001, 'a'));
  run_once(config());

  EXPECT_FALSE(fs::exists(at(rotated("logs", nth_old(0)))));
  EXPECT_FALSE(fs::exists(at(rotated("logs", nth_old(1)))));
  EXPECT_TRUE(fs::exists(at(rotated("logs", nth_old(2)))));
  EXPECT_TRUE(fs::exists(at(rotated("logs", nth_old(kPresent - 1)))));
  EXPECT_TRUE(fs::exists(at(rotated("logs", fixed_time()))));
  // Of the 50000 old files two are removed, one newly rotated file is added, and the two current
  // logs bring the total to 50001.
  EXPECT_EQ(names_in(tmp.path()).size(), std::size_t{kPresent - 2 + 1 + 2});
}

// Two rotations within one second want the same name. The file holding it is first moved to
// ".bak", so the later rename does not overwrite the earlier run.
TEST_F(LogRotation, SameSecondKeepsTheEarlierFileAsBak) {
  const std::string name = rotated("logs", fixed_time());
  write_text(at(name), "earlier run this second\n");
  write_text(at("logs.log"), std::string(40001, 'a'));
  run_once(config());

  EXPECT_EQ(read_text(at(name + ".bak")), "earlier run this second\n");
  EXPECT_EQ(read_text(at(name)), std::string(40001, 'a'));
  EXPECT_EQ(read_text(at("logs.log")), kLine);
}

// With the ".bak" step blocked, opening fails as a whole instead of going on to the rename that
// would replace the earlier file. The big log keeps its contents.
TEST_F(LogRotation, FailedMoveIsAnErrorNamingThePath) {
  const std::string name = rotated("logs", fixed_time());
  write_text(at(name), "earlier run this second\n");
  fs::create_directory(at(name + ".bak"));  // a file cannot replace a directory
  write_text(at(name + ".bak") / "inside", "");
  write_text(at("logs.log"), std::string(40001, 'a'));

  const auto opened = open_log_writer(config());
  ASSERT_FALSE(opened);
  // The message carries both the path and the system's reason, so the reader can tell which of the
  // files was in the way.
  EXPECT_THAT(opened.error(), HasSubstr(at(name + ".bak").string()));
  EXPECT_THAT(opened.error(), HasSubstr("Is a directory"));
  EXPECT_EQ(read_text(at("logs.log")), std::string(40001, 'a'));
}

TEST_F(LogRotation, FailedPruneIsLoggedAndRotationGoesOn) {
  // A directory under a rotated name cannot be removed while it holds something.
  fs::create_directory(at(rotated("logs", nth_old(0))));
  write_text(at(rotated("logs", nth_old(0))) / "inside", "");
  touch(at(rotated("logs", nth_old(1))));
  write_text(at("logs.log"), std::string(40001, 'a'));

  LogWriterConfig cfg = config();
  // With nothing to keep, both old entries are due for removal. The first one fails, and the
  // second must still be removed.
  cfg.keep_rotated = 0;
  run_once(cfg);

  EXPECT_FALSE(fs::exists(at(rotated("logs", nth_old(1)))));
  EXPECT_TRUE(fs::exists(at(rotated("logs", fixed_time()))));
  const std::string log = read_text(at("logs.log"));
  // The warning lands in the fresh log ahead of the run's own line, so the writer is already
  // usable when the failure is reported.
  EXPECT_THAT(log, HasSubstr("[WARN] cannot remove old log " + at(rotated("logs", nth_old(0))).string()));
  EXPECT_THAT(log, ::testing::EndsWith(kLine));
}

TEST_F(LogRotation, SecondInstanceLeavesBigFilesAlone) {
  const std::string old(40001, 'a');
  write_text(at("logs.log"), old);
  write_text(at(std::string(kProduct) + ".log"), old);
  LogWriterConfig cfg = config();
  // Without rotation at opening, files over the limit are appended to and no new name appears.
  cfg.rotate_at_open = false;
  run_once(cfg);

  EXPECT_EQ(read_text(at("logs.log")), old + kLine);
  EXPECT_EQ(read_text(at(std::string(kProduct) + ".log")), old + kLine);
  EXPECT_EQ(names_in(tmp.path()).size(), 2u);
}

}  // namespace
}  // namespace ve::log
