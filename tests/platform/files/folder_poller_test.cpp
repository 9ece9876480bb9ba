/*
 * Runs a real poller over temporary folders and reads its reports from a queue. `watch` sets the
 * baseline, later edits must arrive as changes, and a folder that cannot be read must arrive as
 * one error. Waits with a limit serve both purposes: a long one for a report that must come, a
 * short one to show that none does.
 */
#include "src/platform/files/folder_poller.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "src/platform/runtime/item_queue.hpp"
#include "tests/support/files.hpp"

namespace ve::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The queue is declared before the poller, so it is destroyed after it and the callback never
// pushes into a queue that is gone.
struct Recorder {
  ItemQueue<FolderWatchItem> items;
  FolderPoller poller{20ms, [this](FolderWatchItem item) { items.push(std::move(item)); }};

  // Waits up to 2 seconds, a hundred polling intervals of 20 ms. Both a timeout and an error item
  // throw, so a test cannot mistake either for a change.
  FolderChange next_change() {
    auto item = items.pop_for(2s);
    if (!item) throw std::runtime_error("no change reported");
    return std::get<FolderChange>(*item);
  }
};

TEST(FolderPoller, ReportsWhatChangesAfterTheFirstScanOneEntryAtATime) {
  testing::TempFolder dir;
  testing::write_text(dir.path() / "before.tab", "x");
  Recorder rec;
  // The first scan must be complete when this returns. The file made on the next line would
  // otherwise be part of the baseline and never be reported.
  rec.poller.watch(dir.path());

  testing::write_text(dir.path() / "new.tab", "y");
  auto created = rec.next_change();
  EXPECT_EQ(created.kind, FolderChangeKind::Created);
  EXPECT_EQ(created.paths, std::vector<fs::path>{dir.path() / "new.tab"});

  // Moving the time by 5 seconds makes the change visible even on a file system with coarse
  // timestamps.
  fs::last_write_time(dir.path() / "before.tab", fs::last_write_time(dir.path() / "before.tab") + 5s);
  auto modified = rec.next_change();
  EXPECT_EQ(modified.kind, FolderChangeKind::Modified);
  EXPECT_EQ(modified.paths, std::vector<fs::path>{dir.path() / "before.tab"});

  fs::remove(dir.path() / "new.tab");
  auto removed = rec.next_change();
  EXPECT_EQ(removed.kind, FolderChangeKind::Removed);
  EXPECT_EQ(removed.paths, std::vector<fs::path>{dir.path() / "new.tab"});

  // "before.tab" was there at the first scan, so it must not have been reported as created.
  EXPECT_FALSE(rec.items.pop_for(100ms)) << "nothing else changed";
}

TEST(FolderPoller, AGrowingFileIsModifiedEvenWhenItsTimeStaysTheSame) {
  testing::TempFolder dir;
  testing::write_text(dir.path() / "orders.csv", "a\n");
  const auto mtime = fs::last_write_time(dir.path() / "orders.csv");
  Recorder rec;
  rec.poller.watch(dir.path());
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // old time is put back. The size, now 4 bytes instead of 2, is the lasting difference.
  std::ofstream(dir.path() / "orders.csv", std::ios::app) << "b\n";
  fs::last_write_time(dir.path() / "orders.csv", mtime);
  auto modified = rec.next_change();
  EXPECT_EQ(modified.kind, FolderChangeKind::Modified);
  EXPECT_EQ(modified.paths, std::vector<fs::path>{dir.path() / "orders.csv"});
}

TEST(FolderPoller, DoesNotDescendIntoSubfolders) {
  testing::TempFolder dir;
  fs::create_directory(dir.path() / "sub");
  Recorder rec;
  rec.poller.watch(dir.path());
  testing::write_text(dir.path() / "sub" / "inner.tab", "x");
  // The subfolder's own mtime may change; nothing below it is reported.
  while (auto item = rec.items.pop_for(150ms)) {
    for (const auto& p : std::get<FolderChange>(*item).paths) EXPECT_EQ(p, dir.path() / "sub");
  }
}

TEST(FolderPoller, AMissingFolderIsReportedOnceAndThenNothingIsWatched) {
  testing::TempFolder dir;
  Recorder rec;
  rec.poller.watch(dir.path() / "absent");
  auto first = rec.items.pop_for(1s);
  ASSERT_TRUE(first);
  EXPECT_NE(std::get<FolderWatchError>(*first).message.find("absent"), std::string::npos);
  // The folder appears after the failed first scan. It must stay unwatched, unlike a folder that
  // was scanned once and then vanished, as in the next test.
  fs::create_directory(dir.path() / "absent");
  testing::write_text(dir.path() / "absent" / "late.tab", "x");
  EXPECT_FALSE(rec.items.pop_for(150ms));
}

TEST(FolderPoller, AFolderThatGoesAwayIsOneErrorAndComesBackAsCreatedEntries) {
  testing::TempFolder dir;
  fs::path watched = dir.path() / "share";
  fs::create_directory(watched);
  Recorder rec;
  rec.poller.watch(watched);
  // The loss must give a single error, although several polls fail during the 150 ms wait below.
  fs::remove(watched);
  auto error = rec.items.pop_for(2s);
  ASSERT_TRUE(error);
  EXPECT_TRUE(std::holds_alternative<FolderWatchError>(*error));
  EXPECT_FALSE(rec.items.pop_for(150ms)) << "the failure is reported once";
  // Watching resumes without another call to `watch`. The entries seen before the loss no longer
  // count, so what is found now is reported as created.
  fs::create_directory(watched);
  testing::write_text(watched / "back.tab", "x");
  auto created = rec.next_change();
  EXPECT_EQ(created.kind, FolderChangeKind::Created);
  EXPECT_EQ(created.paths, std::vector<fs::path>{watched / "back.tab"});
}

}  // namespace
}  // namespace ve::platform
