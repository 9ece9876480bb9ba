// The import of a batch of order files into a real local database.
#include "src/computer_rx/file_import.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "src/computer_rx/folder_watcher_log.hpp"
#include "tests/computer_rx/intake_bench.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::IntakeBench;
using ::testing::IsEmpty;
using testing::tab_line;

// Feeds batches of tab files to the import and checks what each batch leaves behind: table rows,
// files in the folder, an event with a count, a desktop notification and log lines. An IntakeBench
// supplies the folder, the database and hooks that record waits and notifications; write_orders
// links tickets to customers and write_customers links customers to phones. The lookup files must
// be in place before import is called, and a LogCapture must exist before the import whose lines
// it is to hold. This helper then reduces the captured text to the watcher's own messages.
std::vector<std::string> lines(testing::LogCapture& log) { return testing::messages_of(log.text(), kWatcherTarget); }

// The event's count, after checking its name, key order and timestamp form.
int new_order_count(const std::pair<std::string, std::string>& event) {
  // EXPECT is used because the ASSERT macros work in void functions alone; a mismatch is recorded
  // and the function still returns a number.
  EXPECT_EQ(event.first, "computer-tab-processed");
  std::smatch m;
  // regex_match must cover the whole payload, so an extra key, another key order or a one-digit
  // hour fails. {"newOrderCount":3,"timestamp":"03/07/2025 02:05:09 PM"} matches and captures 3.
  EXPECT_TRUE(std::regex_match(
      event.second, m, std::regex(R"(\{"newOrderCount":(\d+),"timestamp":"\d\d/\d\d/\d{4} \d\d:\d\d:\d\d [AP]M"\})")))
      << event.second;
  // Without a match there is no group to convert, and stoi would throw on empty text. The -1
  // equals no expected count, so the caller's comparison fails as well.
  return m.empty() ? -1 : std::stoi(m[1]);
}

// The three extensions differ in letter case, and the files share one batch, so the per-file
// effects can be told apart from the per-batch ones.
TEST(ComputerFileImport, ABatchBecomesRowsAndTheFilesGo) {
  IntakeBench bench;
  bench.write_orders({{"T1", "C1"}, {"T2", "C2"}, {"T3", "C3"}});
  // C2 is left out on purpose: an absent customer record gives an empty phone and the order is
  // still stored, whereas a missing LCUSTOMER.txt fails the file.
  bench.write_customers({{"C1", "555-0101"}, {"C3", "555-0103"}});
  const std::vector<fs::path> paths = {bench.write_tab("a.tab", tab_line({.ticket = "T1"})),
                                       bench.write_tab("b.TAB", tab_line({.ticket = "T2", .rx = "222"})),
                                       bench.write_tab("c.Tab", tab_line({.ticket = "T3", .rx = "333"}))};
  bench.import(paths);

  const auto rows = bench.stored();
  // ASSERT ends the test here if a row is missing, before rows[0] to rows[2] are indexed. The
  // checks below rely on the rows coming back in batch order.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ticket_number, "T1");
  EXPECT_EQ(rows[0].delivery_location.phone, "555-0101");
  EXPECT_EQ(rows[1].delivery_location.phone, "") << "a customer without a record has no phone";
  EXPECT_EQ(rows[2].rx_list, "333");
  EXPECT_EQ(rows[2].price_set_id, "PL-3");
  EXPECT_EQ(rows[2].collection_location.company_name, "Acme Pharmacy");
  EXPECT_EQ(rows[2].status, 0);
  for (const auto& p : paths) EXPECT_FALSE(fs::exists(p)) << p;

  // Three files give a single event and a single notification, both carrying the total.
  ASSERT_EQ(bench.events().size(), 1u);
  EXPECT_EQ(new_order_count(bench.events()[0]), 3);
  EXPECT_THAT(bench.hooks.notifications(),
              ElementsAre(std::pair<std::string, std::string>("Quenbrook — ComputerRX", "3 new orders received")));
  EXPECT_THAT(bench.hooks.waits(), ElementsAre(1s, 1s, 1s)) << "each file waits one second before it is read";
}

// The ticket number decides what counts as a duplicate: the second file with a ticket adds no row,
// and it is not deleted either.
TEST(ComputerFileImport, AStoredTicketStaysInTheFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> tickets_in_batch;
    bool stored_before;
    int count;
    // Runs parallel to tickets_in_batch. {false, true} means the first T1 file is imported and
    // deleted, while the second finds the row just stored and stays.
    std::vector<bool> files_left;
  };
  const Case cases[] = {
      {"ticket stored by an earlier batch", {"T1"}, true, 0, {true}},
      {"two files of one batch with one ticket", {"T1", "T1"}, false, 1, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeBench bench;
    bench.write_orders({{"T1", "C1"}});
    bench.write_customers({{"C1", "555-0101"}});
    // This import stores T1 and sends its own event and notification, which the checks further
    // down have to leave out.
    if (c.stored_before) bench.import({bench.write_tab("old.tab", tab_line({.ticket = "T1"}))});
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < c.tickets_in_batch.size(); ++i)
      paths.push_back(bench.write_tab("f" + std::to_string(i) + ".tab", tab_line({.ticket = c.tickets_in_batch[i]})));
    // Taken after the earlier batch, so the difference below belongs to the batch under test: 1 -
    // 1 = 0 in the first case, 1 - 0 = 1 in the second.
    const auto before = bench.hooks.notifications().size();
    bench.import(paths);

    EXPECT_EQ(bench.stored().size(), 1u);
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(fs::exists(paths[i]), c.files_left[i]) << paths[i];
    // back() picks the latest event, as the first case has two. A batch that stores nothing still
    // sends an event with count 0, but no notification.
    EXPECT_EQ(new_order_count(bench.events().back()), c.count);
    EXPECT_EQ(bench.hooks.notifications().size() - before, c.count == 0 ? 0u : 1u);
  }
}

// Each case breaks a different step, from parsing to the lookups, the settings and the duplicate
// check. The outcome must be the same: one error line, the file kept, no new row and a count of 0.
TEST(ComputerFileImport, AFailedFileStaysAndIsReportedEvenWhenNotVerbose) {
  struct Case {
    const char* name;
    std::function<void(IntakeBench&)> set_up;
    std::string tab;
    std::string error;  // after "Cannot process file {path}: " unless it starts with "!"
  };
  // In the wrong-length case the T0 record has three fields and the T100 record four, and that
  // difference makes the lookup fail although T100 and C1 are both there.
  const Case cases[] = {
      {"LORD.txt missing", [](IntakeBench& b) { fs::remove(b.data_folder() / "LORD.txt"); }, tab_line({}),
       "failed to get customer number for ticket T100."},
      {"LCUSTOMER.txt missing", [](IntakeBench& b) { fs::remove(b.data_folder() / "LCUSTOMER.txt"); }, tab_line({}),
       "failed to get phone number for customer C1."},
      {"a LORD.txt record of the wrong length before the match",
       [](IntakeBench& b) { testing::write_text(b.data_folder() / "LORD.txt", "T0\tx\tC0\nT100\tx\tC1\tmore\n"); },
       tab_line({}), "failed to get customer number for ticket T100."},
      {"row 0 too short", [](IntakeBench&) {}, "H\tT100\t111\n",
       "failed to convert it to a multiple object: Parsing error: Malformed .TAB row: 3 columns, expected at least 16"},
      {"no settings location",
       [](IntakeBench& b) {
         // Takes valid settings and drops one key of the location, so the failure comes from the
         // incomplete location and not from unreadable settings.
         auto s = testing::front_end_settings("ComputerRX");
         s["settings"]["location"].erase("city");
         b.home.write_json(s);
       },
       tab_line({}), ""},
      {"the ticket's row cannot be decoded",
       [](IntakeBench& b) {
         // Puts text into status, which is read back as a number. The duplicate check finds this
         // row for T100 and fails on it instead of treating the ticket as new.
         b.database.open().execute("INSERT INTO computer (ticket_number, status) VALUES ('T100', 'x')").value();
       },
       tab_line({}), "failed to check if  order existed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeBench bench(false);
    bench.write_orders({{"T100", "C1"}});
    bench.write_customers({{"C1", "555-0101"}});
    // Has to follow the two writes above, since some cases remove or overwrite the files they
    // create.
    c.set_up(bench);
    // Not always 0: the undecodable-row case has inserted a row of its own, so the check is that
    // the number stays the same.
    const auto before = bench.row_count();
    const fs::path path = bench.write_tab("x.tab", c.tab);
    testing::LogCapture log;
    bench.import({path});

    const auto written = lines(log);
    ASSERT_EQ(written.size(), 1u) << "verbose is off: the failure is the only line";
    const std::string prefix = "ERROR ComputerRX watcher: error processing " + quoted_path(path) +
                               ": Cannot process file " + quoted_path(path) + ": ";
    EXPECT_THAT(written[0], ::testing::StartsWith(prefix));
    // An empty error means that the reason after the prefix is left open, as in the settings case.
    if (!c.error.empty()) {
      EXPECT_EQ(written[0], prefix + c.error);
    }
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(bench.row_count(), before);
    EXPECT_EQ(new_order_count(bench.events().back()), 0);
    EXPECT_THAT(bench.hooks.notifications(), IsEmpty());
  }
}

// The wait grows by one second with each attempt, 15 seconds in total, before the file is given
// up.
TEST(ComputerFileImport, AMissingFileIsTriedFiveTimes) {
  IntakeBench bench(true);
  testing::LogCapture log;
  const fs::path gone = bench.import_folder() / "gone.tab";
  bench.import({gone});
  EXPECT_THAT(bench.hooks.waits(), ElementsAre(1s, 2s, 3s, 4s, 5s));
  const auto written = lines(log);
  // Two opening lines, for the batch and for the file, then five attempts at indexes 2 to 6 and
  // the final error at 7 make 8.
  ASSERT_EQ(written.size(), 8u);
  EXPECT_EQ(written[2], "ERROR ComputerRX watcher: parse attempt 1/5 failed for " + quoted_path(gone) +
                            ": No such file or directory (os error 2)");
  EXPECT_EQ(written[7], "ERROR ComputerRX watcher: error processing " + quoted_path(gone) +
                            ": Parse failed after 5 attempts: No such file or directory (os error 2)");
}

TEST(ComputerFileImport, AFileOverTheLimitIsReportedOnceAndLeftAsItIs) {
  IntakeBench bench(false);
  bench.write_orders({{"T100", "C1"}});
  bench.write_customers({{"C1", "555-0101"}});
  std::string text = tab_line({});
  // Pads a valid row with tabs to one byte above the limit, so size is the reason for the refusal
  // and not the content at the start.
  text.resize(tab_file_limit + 1, '\t');
  const fs::path path = bench.write_tab("big.tab", text);
  testing::LogCapture log;
  bench.import({path});

  EXPECT_THAT(lines(log), ElementsAre("ERROR ComputerRX watcher: error processing " + quoted_path(path) +
                                      ": the file is larger than 16 MiB, far more than an order holds: it is not "
                                      "read and is left as it is"));
  // A missing file gets five waits; an oversized one is given up after the first attempt.
  EXPECT_THAT(bench.hooks.waits(), ElementsAre(1s)) << "reading it again would not help";
  EXPECT_EQ(fs::file_size(path), text.size());
  EXPECT_EQ(bench.row_count(), 0);
}

// A file that changes during the wait before an attempt fails that attempt and is tried again, so
// a slow writer does not lead to a partial order.
TEST(ComputerFileImport, AFileIsReadOnlyOnceItHoldsStill) {
  struct Case {
    const char* name;
    std::string at_start;
    std::vector<std::string> first_failures;
  };
  // The half-written file grows in wait 1 and is read on attempt 2. The empty one fails attempt 1
  // as empty, is filled in wait 2 and fails again as changing, and is read on attempt 3.
  const Case cases[] = {
      {"half written", tab_line({.ticket = "T1"}), {"the file is still being written"}},
      {"created empty", "", {"the file is empty", "the file is still being written"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeBench bench;
    bench.write_orders({{"T1", "C1"}});
    bench.write_customers({});
    const fs::path path = bench.write_tab("w.tab", c.at_start);
    // The writer goes on during the wait before the attempt that follows the empty file's first.
    const int writing_attempt = c.at_start.empty() ? 2 : 1;
    // The hook runs inside the import's wait and receives the attempt number, which places the
    // write at an exact point without a second thread.
    bench.hooks.during_wait = [&](int attempt) {
      if (attempt != writing_attempt) return;
      if (c.at_start.empty()) testing::write_text(path, tab_line({.ticket = "T1"}));
      // A row with blank leading fields adds an item to the order above it. The temporary stream
      // closes at the end of the statement, so the bytes are in the file before the wait ends.
      std::ofstream(path, std::ios::app) << "\t\t222\r\n";
    };
    testing::LogCapture log;
    bench.import({path});

    ASSERT_EQ(bench.stored().size(), 1u);
    // 111 comes from tab_line's default; a read before the append would have stored 111 alone.
    EXPECT_EQ(bench.stored()[0].rx_list, "111, 222") << "the whole file was read";
    EXPECT_FALSE(fs::exists(path));
    std::vector<std::string> failures;
    // Keeps the text after the last ": " of each attempt line, which is the bare reason, such as
    // "the file is empty".
    for (const auto& line : lines(log))
      if (line.find("parse attempt") != std::string::npos) failures.push_back(line.substr(line.rfind(": ") + 2));
    EXPECT_EQ(failures, c.first_failures);
  }
}

// The row is stored before the file is deleted, so a failed deletion leaves both. The stored
// ticket then keeps a later batch from importing the order twice.
TEST(ComputerFileImport, AFileThatCannotBeDeletedKeepsItsRowAndIsSkippedLater) {
  IntakeBench bench(false);
  bench.write_orders({{"T1", "C1"}});
  bench.write_customers({{"C1", "555-0101"}});
  const fs::path path = bench.write_tab("stuck.tab", tab_line({.ticket = "T1"}));
  // On POSIX systems deleting a file needs write permission on its folder, not on the file. Root
  // ignores these modes, so the import below runs without such privileges.
  chmod(bench.import_folder().c_str(), 0555);
  testing::LogCapture log;
  testing::without_file_privileges([&] {
    bench.import({path});
    return 0;
  });
  // With the folder writable again, the second import could delete the file; that it stays is due
  // to the duplicate check.
  chmod(bench.import_folder().c_str(), 0755);

  EXPECT_THAT(lines(log), ElementsAre("ERROR ComputerRX watcher: error processing " + quoted_path(path) +
                                      ": Cannot delete TAB file for file: " + quoted_path(path)));
  EXPECT_EQ(bench.stored().size(), 1u);
  EXPECT_TRUE(fs::exists(path));
  // The count covers files that went through every step, deletion included, so it is 0 although a
  // row was added.
  EXPECT_EQ(new_order_count(bench.events().back()), 0);
  EXPECT_THAT(bench.hooks.notifications(), IsEmpty());

  bench.import({path});
  EXPECT_EQ(bench.stored().size(), 1u);
  EXPECT_TRUE(fs::exists(path)) << "skipped as stored already";
}

TEST(ComputerFileImport, VerboseLinesFollowOneFileThroughEveryStep) {
  IntakeBench bench(true);
  bench.write_orders({{"T1", "C1"}});
  bench.write_customers({{"C1", "555-0101"}});
  const fs::path path = bench.write_tab("a.tab", tab_line({.ticket = "T1"}));
  // Makes the notification hook report a failure. That is logged as the last line and changes
  // nothing about the stored order.
  bench.hooks.notify_error = "no daemon";
  testing::LogCapture log;
  // The second argument is the word that shows up in the batch line: "processing 1 existing .tab
  // file(s)".
  bench.import({path}, "existing");

  const std::string p = quoted_path(path);
  auto written = lines(log);
  ASSERT_EQ(written.size(), 9u);
  EXPECT_THAT(
      written[2],
      ::testing::StartsWith("INFO The object created from the csv file is: ComputerRecord { ticket_number: \"T1\", "));
  // The record dump is long and was checked by its start alone; with it removed, the other eight
  // lines can be compared exactly and in order.
  written.erase(written.begin() + 2);
  EXPECT_THAT(written, ElementsAre("INFO ComputerRX watcher: processing 1 existing .tab file(s): [" + p + "]",
                                   "INFO ComputerRX watcher: process_tab_file called for " + p,
                                   "INFO Order with ticket number: T1 will be inserted into db.",
                                   "INFO Customer lookup success | ticket_number=T1 | customer_number=C1",
                                   "INFO Phone lookup success | customer_number=C1 | phone_number=555-0101",
                                   "INFO Successfully inserted shipment with ticket number: T1",
                                   "INFO Deleting .TAB file " + p, "ERROR Failed to show notification: no daemon"));
  EXPECT_THAT(bench.hooks.notifications(),
              ElementsAre(std::pair<std::string, std::string>("Quenbrook — ComputerRX", "1 new order received")));
}

// Verbose is on, so an empty log means that nothing ran. Unlike a batch in which all files fail,
// an empty one sends no event at all.
TEST(ComputerFileImport, AnEmptyBatchDoesNothing) {
  IntakeBench bench(true);
  testing::LogCapture log;
  bench.import({});
  EXPECT_THAT(lines(log), IsEmpty());
  EXPECT_THAT(bench.events(), IsEmpty());
  EXPECT_THAT(bench.hooks.waits(), IsEmpty());
}

}  // namespace
}  // namespace ve::computer_rx
