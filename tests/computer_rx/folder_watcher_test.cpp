// The ComputerRx folder watcher: its listing and filter, its start-up failures,
// and one run in real time against a real folder and database.
#include "src/computer_rx/folder_watcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "src/computer_rx/folder_watcher_log.hpp"
#include "tests/computer_rx/intake_bench.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/thread_wakeups.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::IntakeBench;
using testing::tab_line;
using ::testing::UnorderedElementsAre;

// Covers the watcher from its parts to a full run: the scan of files already present, the filter
// for reported changes, and the blocking call that imports the existing files, then watches until
// a stop arrives. Tests that need the call to keep running put it on a thread of its own, wait for
// a log line or for table rows to know how far it has come, then send the stop and join. The bench
// and the stop signal are shared with that thread, so they must outlive it.
std::vector<std::string> lines(testing::LogCapture& log) { return testing::messages_of(log.text(), kWatcherTarget); }

TEST(ComputerFolderWatcher, ListsTabEntriesOfTheFolderItself) {
  testing::TempFolder dir;
  for (const char* name : {"a.tab", "b.TAB", "c.Tab", "notes.txt", "x.tabs"})
    testing::write_text(dir.path() / name, "x");
  fs::create_directories(dir.path() / "y.tab");
  fs::create_directories(dir.path() / "sub");
  testing::write_text(dir.path() / "sub" / "inner.tab", "x");

  testing::LogCapture log;
  const auto found = scan_existing_tab_files(dir.path(), true);
  // Compared without order, because directory iteration guarantees none.
  EXPECT_THAT(found, UnorderedElementsAre(dir.path() / "a.tab", dir.path() / "b.TAB", dir.path() / "c.Tab",
                                          dir.path() / "y.tab"));
  EXPECT_THAT(scan_existing_tab_files(dir.path() / "missing", true), ::testing::IsEmpty());
  testing::TempFolder empty;
  EXPECT_THAT(scan_existing_tab_files(empty.path(), true), ::testing::IsEmpty());
  // Three scans give two lines: the empty folder logs nothing, even when verbose. The paths are
  // quoted from found itself, so the line matches whatever order the scan returned.
  EXPECT_THAT(lines(log),
              ElementsAre("INFO ComputerRX watcher: 4 existing .tab file(s) found at startup: " + quoted_paths(found),
                          "ERROR ComputerRX watcher: failed to scan " + quoted_path(dir.path() / "missing") +
                              " for existing .tab files - No such file or directory (os error 2)"));
}

// Of five reported paths two pass: y.txt has the wrong extension, busy.tab is already being
// imported, and gone.tab was never created.
TEST(ComputerFolderWatcher, KeepsOnlyNewTabFilesThatAreStillThere) {
  testing::TempFolder dir;
  for (const char* name : {"x.tab", "y.txt", "busy.tab", "w.TAB"}) testing::write_text(dir.path() / name, "x");
  const auto p = [&](const char* name) { return dir.path() / name; };
  const std::set<fs::path> in_processing{p("busy.tab")};
  // The result keeps the order of the input: a sorted one would put w.TAB before x.tab.
  EXPECT_THAT(collect_tab_path_set({p("x.tab"), p("y.txt"), p("busy.tab"), p("gone.tab"), p("w.TAB")}, in_processing),
              ElementsAre(p("x.tab"), p("w.TAB")));
}

// Without usable settings or a database the call must return by itself. It runs on the test's own
// thread and no stop is sent, so a watcher that kept going would hang here.
TEST(ComputerFolderWatcher, EndsAtOnceWithoutSettingsOrDatabase) {
  struct Case {
    const char* name;
    std::function<void(IntakeBench&)> set_up;
    std::string line;
  };
  const Case cases[] = {
      {"another system", [](IntakeBench& b) { b.home.write_json(testing::front_end_settings("PrimeRX")); },
       "WARN ComputerRX not configured — file watcher not started"},
      {"unreadable settings", [](IntakeBench& b) { b.home.write("{"); }, "ERROR Failed to read ComputerRX settings: "},
      {"no database", [](IntakeBench& b) { fs::remove(b.home.folder() / "verudoraz-evoruduz.db"); },
       "ERROR Failed to connect to database in computer rx file watcher: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeBench bench;
    c.set_up(bench);
    auto [sender, receiver] = platform::make_stop_signal();
    testing::LogCapture log;
    watch_computer_rx_folder_using(bench.fake.app, receiver, true, bench.hooks.hooks());
    const auto written = lines(log);
    // A single line also shows that the folder was neither scanned nor watched.
    ASSERT_EQ(written.size(), 1u);
    // Only the start is compared, since two of the expected texts end where the underlying error
    // message begins.
    EXPECT_THAT(written[0], ::testing::StartsWith(c.line));
  }
}

// The missing folder shows up twice, once in the scan and once when watching begins. Neither ends
// the call, which stays until it is stopped.
TEST(ComputerFolderWatcher, AMissingFolderIsReportedOnceAndWatchedNoFurther) {
  IntakeBench bench;
  fs::remove_all(bench.import_folder());
  auto [sender, receiver] = platform::make_stop_signal();
  testing::LogCapture log;
  // The receiver is copied into the thread, while the bench is used by reference; the join below
  // keeps the bench alive long enough.
  std::thread task(
      [&, stop = receiver] { watch_computer_rx_folder_using(bench.fake.app, stop, true, bench.hooks.hooks()); });
  // Waiting for this line makes sure that the stop comes after the watch error, which fixes the
  // order of the four lines below.
  ASSERT_TRUE(log.wait_for("ComputerRX file watch error"));
  sender.send();
  task.join();

  const std::string folder = quoted_path(bench.import_folder());
  EXPECT_THAT(lines(log),
              ElementsAre("ERROR ComputerRX watcher: failed to scan " + folder +
                              " for existing .tab files - No such file or directory (os error 2)",
                          "INFO ComputerRX watcher: watching " + folder + " for new *.tab files",
                          ::testing::StartsWith("ERROR ComputerRX file watch error: No such file or directory"),
                          "INFO ComputerRX file watcher cancelled"));
  EXPECT_THAT(bench.events(), ::testing::IsEmpty()) << "the empty existing batch emits nothing";
}

// No thread is needed: the stop is sent from within the import, so the call finishes the batch and
// then returns by itself.
TEST(ComputerFolderWatcher, AStopDuringABatchTakesEffectWhenTheBatchIsDone) {
  IntakeBench bench;
  bench.write_orders({{"T1", "C1"}});
  bench.write_customers({});
  bench.write_tab("a.tab", tab_line({.ticket = "T1"}));
  auto [sender, receiver] = platform::make_stop_signal();
  // The hook runs during the wait before the file is read, so the stop is already pending when the
  // row is stored and the file deleted.
  bench.hooks.during_wait = [&sender](int) { sender.send(); };
  testing::LogCapture log;
  watch_computer_rx_folder_using(bench.fake.app, receiver, true, bench.hooks.hooks());

  EXPECT_EQ(bench.row_count(), 1);
  const auto written = lines(log);
  // Guards the index size() - 2 below, which would wrap around on a shorter list.
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[written.size() - 2], "INFO Deleting .TAB file " + quoted_path(bench.import_folder() / "a.tab"));
  EXPECT_EQ(written.back(), "INFO ComputerRX file watcher cancelled");
}

// Checks the cost of idling as well as the end: a watcher that polls its stop signal in short
// sleeps would pass the other tests but not this one.
TEST(ComputerFolderWatcher, AtRestItsThreadSleepsAndAStopEndsItAtOnce) {
  IntakeBench bench;
  auto [sender, receiver] = platform::make_stop_signal();
  testing::LogCapture log;
  // Atomic because the watcher's thread writes it and the test's thread reads it. It is set before
  // the watcher starts, so it is known once the log line below appears.
  std::atomic<pid_t> task_id{0};
  std::thread task([&, stop = receiver] {
    task_id = testing::this_thread_id();
    watch_computer_rx_folder_using(bench.fake.app, stop, true, bench.hooks.hooks());
  });
  ASSERT_TRUE(log.wait_for("for new *.tab files"));
  // Across a rescan, the watcher's own thread waits for a change, not a clock.
  const long switches = testing::context_switches(task_id);
  std::this_thread::sleep_for(2500ms);
  // Allows for two stray switches. A loop that woke every 50 ms would add about 50 in these 2.5 s.
  EXPECT_LE(testing::context_switches(task_id) - switches, 2);
  const auto asked = std::chrono::steady_clock::now();
  sender.send();
  task.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  EXPECT_EQ(lines(log).back(), "INFO ComputerRX file watcher cancelled");
}

// Polls the table until `done` holds for its rows, at most until `deadline`.
bool wait_for_rows(IntakeBench& bench, std::chrono::steady_clock::time_point deadline,
                   const std::function<bool(const std::vector<db::ComputerRecord>&)>& done) {
  // The rows are checked before the clock, so a condition that already holds succeeds even after
  // the deadline.
  while (!done(bench.stored())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool has_ticket(const std::vector<db::ComputerRecord>& rows, const std::string& ticket) {
  return std::ranges::any_of(rows, [&](const auto& r) { return r.ticket_number == ticket; });
}

TEST(ComputerFolderWatcher, ImportsWhatIsThereThenWhatAppearsOnceWritten) {
  // One deadline covers both waits below, so a slow first phase leaves less time for the second.
  const auto deadline = std::chrono::steady_clock::now() + 14s;
  IntakeBench bench;
  bench.write_orders({{"T1", "C1"}, {"T2", "C2"}, {"T3", "C3"}, {"T4", "C4"}});
  bench.write_customers({{"C4", "555-0104"}});
  bench.write_tab("a.tab", tab_line({.ticket = "T1"}));
  bench.write_tab("b.TAB", tab_line({.ticket = "T2"}));
  // Holds a well-formed order, so its extension alone keeps it from being imported.
  bench.write_tab("notes.txt", tab_line({.ticket = "T9"}));
  // Every second the import waits is 0.4 s here: attempts 0.4 s to 2 s apart.
  bench.hooks.second = 400ms;

  auto [sender, receiver] = platform::make_stop_signal();
  testing::LogCapture log;
  std::thread task(
      [&, stop = receiver] { watch_computer_rx_folder_using(bench.fake.app, stop, true, bench.hooks.hooks()); });
  // Both existing orders must be stored before new files are written; otherwise the start-up scan
  // could pick those up and the batch counts would differ.
  ASSERT_TRUE(wait_for_rows(bench, deadline, [](const auto& rows) { return rows.size() == 2; }));

  // A new file, and one that its writer is still adding items to for 3 s: the
  // poller sees it while it grows, and modified events are not imports.
  bench.write_tab("c.tab", tab_line({.ticket = "T3"}));
  const fs::path growing = bench.write_tab("d.tab", tab_line({.ticket = "T4", .rx = "400"}));
  // Appends items 401 to 430 to the 400 already there. The five waits of 0.4, 0.8, 1.2, 1.6 and 2
  // s add up to 6 s, so the attempts outlast the 3 s of writing.
  std::thread writer([&] {
    for (int i = 1; i <= 30; ++i) {
      std::this_thread::sleep_for(100ms);
      std::ofstream(growing, std::ios::app) << "\t\t4" << (i < 10 ? "0" : "") << i << "\r\n";
    }
  });
  // Kept in a variable and asserted after the joins: returning from the test while a std::thread
  // is still joinable would end the process.
  const bool all_in = wait_for_rows(bench, deadline, [](const auto& rows) { return has_ticket(rows, "T4"); });
  writer.join();
  sender.send();
  task.join();
  ASSERT_TRUE(all_in);

  const auto rows = bench.stored();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(has_ticket(rows, "T3"));
  // Dereferenced without a check for the end, as all_in has already shown that a T4 row exists.
  const auto& grown = *std::ranges::find(rows, "T4", &db::ComputerRecord::ticket_number);
  // Items are joined by commas, so 30 commas stand for 31 items. An import in mid-writing would
  // have fewer.
  EXPECT_EQ(std::ranges::count(grown.rx_list, ','), 30) << "all 31 items: " << grown.rx_list;
  EXPECT_EQ(grown.delivery_location.phone, "555-0104");
  EXPECT_FALSE(fs::exists(growing));
  EXPECT_TRUE(fs::exists(bench.import_folder() / "notes.txt"));

  const auto written = lines(log);
  EXPECT_THAT(written, Contains(HasSubstr("ComputerRX watcher: processing 2 existing .tab file(s)")));
  EXPECT_THAT(written, Contains(HasSubstr(quoted_path(growing) + ": the file is still being written")));
  EXPECT_EQ(written.back(), "INFO ComputerRX file watcher cancelled");
  std::vector<std::string> payload_counts;
  // Cuts each payload at its first comma, which drops the timestamp and leaves text such as
  // {"newOrderCount":2.
  for (const auto& [name, payload] : bench.events()) payload_counts.push_back(payload.substr(0, payload.find(',')));
  // The two existing files form one batch; c.tab and d.tab then arrive as batches of one.
  EXPECT_THAT(payload_counts, ElementsAre("{\"newOrderCount\":2", "{\"newOrderCount\":1", "{\"newOrderCount\":1"));
  EXPECT_THAT(bench.hooks.notifications(),
              ElementsAre(::testing::Pair("Quenbrook — ComputerRX", "2 new orders received"),
                          ::testing::Pair("Quenbrook — ComputerRX", "1 new order received"),
                          ::testing::Pair("Quenbrook — ComputerRX", "1 new order received")));
}

}  // namespace
}  // namespace ve::computer_rx
