#include "tests/support/kill_points.hpp"

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace ve::testing {
namespace {

// A shell that makes six changes: each of its three redirections opens the file
// (creating or truncating it) and then writes one word.
KillPlan three_words(const std::filesystem::path& file) {
  return {{"/bin/sh", "-c", "printf one > \"$1\"; printf two >> \"$1\"; printf three >> \"$1\"", "sh", file.string()},
          {file.parent_path()},
          {}};
}

TEST(KillPoints, CountsEveryChangeToAWatchedPathAndKillsAtTheChosenOne) {
  struct Case {
    KillPoint point;
    bool killed;
    std::size_t changes_seen;
    std::string left;
  };
  const Case cases[] = {
      {{0, 0}, false, 6, "onetwothree"},  // never killed: the list of every change
      {{1, 0}, true, 1, ""},              // killed before the file was even created
      {{2, 0}, true, 2, ""},              // created, nothing written
      {{2, 1}, true, 2, "one"},           // killed right after the first write returned
      {{4, 0}, true, 4, "one"},           // the second open happened, its write did not
      {{4, 0.34}, true, 4, "onet"},       // a third of "two" is one byte
      {{6, 0.5}, true, 6, "onetwoth"},    // half of "three", as a kill in mid-write leaves
      {{6, 1}, true, 6, "onetwothree"},
      {{7, 0}, false, 6, "onetwothree"},  // past the last change: the child ends on its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point.change) + " landed " + ::testing::PrintToString(c.point.landed));
    TempFolder folder;
    KillPlan plan = three_words(folder.path() / "f.txt");
    plan.point = c.point;
    const KillRun run = run_with_kill(plan);
    EXPECT_EQ(run.killed, c.killed);
    EXPECT_EQ(run.exit_code, c.killed ? -1 : 0);
    ASSERT_EQ(run.changes.size(), c.changes_seen);
    for (std::size_t i = 0; i < run.changes.size(); ++i) {
      EXPECT_EQ(run.changes[i].call, i % 2 ? "write" : "openat");
      EXPECT_EQ(run.changes[i].path, std::filesystem::weakly_canonical(folder.path() / "f.txt"));
    }
    EXPECT_EQ(read_text(folder.path() / "f.txt"), c.left);
  }
}

TEST(KillPoints, ChangesOutsideTheWatchedPathsAreNotCounted) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "watched");
  KillPlan plan = three_words(folder.path() / "elsewhere.txt");
  plan.watched = {folder.path() / "watched"};
  const KillRun run = run_with_kill(plan);
  EXPECT_FALSE(run.killed);
  EXPECT_TRUE(run.changes.empty());
  EXPECT_EQ(read_text(folder.path() / "elsewhere.txt"), "onetwothree");
}

}  // namespace
}  // namespace ve::testing
