// Import runs on a real database file made by the migrations.
#include "src/prime_rx/import_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "src/prime_rx/held_import_file.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/text/debug_text.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/prime_rx/log_lines.hpp"
#include "tests/support/files.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Drives import_prime_file on a real import.csv and a migrated SQLite file, then checks the table,
// the file, the archive folder and the log. A run that goes through parses the rows, inserts them
// in one transaction, commits, copies the old file to the archive and rewrites import.csv with
// only the rows it refused. A failure before the rewrite leaves the file as it was; orders stored
// by then are recognised by the next run, which clears their rows. Cases in a loop share one
// folder and table, so they undo what a later case would trip over.
const settings::StoredLocation kPharmacy{"Acme", "1 Main St", "", "Springfield", "IL", "62701", "Pat", "555-0100"};
const DefaultData kDefaults{"PL-3", "Same Day"};
const std::string kHeader(import_header_line);

// With a one-character id this row is written as 45 bytes and a line break, which the byte places
// in the expected errors depend on.
DeliveryRecord order(std::string id) {
  return {id, "Ann", "Lee", "9 Elm", "", "Chicago", "IL", "60601", "555", "RX1", "1", "n"};
}

std::string file_of(std::initializer_list<DeliveryRecord> rows) {
  std::vector<const DeliveryRecord*> pointers;
  // The pointers lead into the caller's initializer list, which lives until the end of the calling
  // expression; import_file_text builds its string before that.
  for (const auto& r : rows) pointers.push_back(&r);
  return import_file_text(pointers, false);
}

std::string line(std::string_view level, const std::string& message) {
  return "[vazazovid_urirudav_uri::prime_rx::command][" + std::string(level) + "] " + message + "\n";
}

class ImportRun : public ::testing::Test {
 protected:
  std::string path() const { return (dir_.path() / "import.csv").string(); }
  void write(const std::string& text) const { testing::write_text(path(), text); }
  std::string read() const { return testing::read_text(path()); }
  std::vector<DeliveryRecord> run(bool verbose = true) {
    // Passes false for the line break after a bare header, so a fully cleared file equals kHeader
    // exactly. Only the inserted rows come back; tests about refused or postponed call
    // import_prime_file themselves.
    return import_prime_file(path(), kPharmacy, kDefaults, connection_, false, verbose).inserted;
  }
  std::vector<std::string> stored_ids() {
    std::vector<std::string> ids;
    auto q = connection_.prepare("SELECT order_id FROM prime ORDER BY id");
    while (*q->step()) ids.push_back(std::get<std::string>(q->column(0)));
    return ids;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on with
  // its set-up incomplete and may report further failures.
  void execute(const std::string& sql) { ASSERT_TRUE(connection_.execute(sql)); }

  testing::TempFolder dir_;
  testing::MigratedDatabase database_;
  // Must stay below database_: members are built in order of declaration, and this one is opened
  // from it. It is also closed before the database and the folder go away.
  sqlite::Connection connection_ = database_.open();
};

TEST_F(ImportRun, NewRowsAreInsertedAndKnownOnesLeaveTheFileToo) {
  execute("INSERT INTO prime (order_id, status) VALUES ('2', 1)");
  write(file_of({order("1"), order("2"), order("3")}));
  testing::LogCapture log;
  EXPECT_EQ(run(), (std::vector<DeliveryRecord>{order("1"), order("3")}));
  // Listed by row number, not by place in the file: order 2 was there first with number 1, then
  // order 1 got 2 and order 3 got 4.
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(read(), kHeader);
  EXPECT_EQ(testing::unstamped(log.text()),
            line("INFO", "Checking for import.csv at: " + path()) + line("INFO", "Parsed 3 record(s) from " + path()) +
                line("INFO", "Inserted order 1 with rowid 2") +
                line("INFO", "Order 2 already exists in DB — skipping") +
                // The insertion that found order 2 there took a row number all the same.
                line("INFO", "Inserted order 3 with rowid 4") +
                line("INFO", "All 3 row(s) processed — import.csv cleared to header only"));
}

// A crash between the insertions and the rewrite leaves rows that are already
// orders: the next run clears them instead of reporting them at every run.
TEST_F(ImportRun, RowsAlreadyInTheTableAreClearedEvenWhenNothingIsNew) {
  execute("INSERT INTO prime (order_id) VALUES ('1')");
  execute("INSERT INTO prime (order_id) VALUES ('2')");
  const std::string before = file_of({order("1"), order("2")});
  write(before);
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(read(), kHeader);
  ASSERT_EQ(std::distance(fs::directory_iterator(dir_.path() / "archive"), fs::directory_iterator()), 1);
  // The archive holds the file as it was before the run, byte for byte, although no row of it was
  // new.
  EXPECT_EQ(testing::read_text(fs::directory_iterator(dir_.path() / "archive")->path()), before);
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"1", "2"}));
}

// export.csv has one order per line and field by comma: an OrderID that would
// break either stays in import.csv for staff to mend, and the log says why,
// whatever the verbose setting.
TEST_F(ImportRun, OrderIdsThatCannotStandInExportCsvAreRefusedAndKept) {
  const DeliveryRecord unfit[] = {order("7\n8"), order("7\r"), order("7,8"), order("7\"8")};
  for (const DeliveryRecord& row : unfit) {
    SCOPED_TRACE(row.OrderID);
    write(file_of({row, order("ok")}));
    testing::LogCapture log;
    EXPECT_EQ(run(false), std::vector<DeliveryRecord>{order("ok")});
    EXPECT_EQ(read(), file_of({row}));
    EXPECT_THAT(log.text(), HasSubstr("][WARN] import.csv: order " + text::debug_quoted(row.OrderID) +
                                      " not imported: its OrderID holds a line break, a comma or a double quote\n"));
    // Takes "ok" out again; otherwise the next pass would find it known, insert nothing and fail
    // the check on the inserted rows.
    execute("DELETE FROM prime");
  }
  EXPECT_TRUE(stored_ids().empty());
}

// One quote left open folds the next rows into a value: the order is still
// taken in as read, but staff learn which order to look at.
TEST_F(ImportRun, AQuotedValueOverALineBreakIsReportedByOrder) {
  // The quote before "ring twice" is not closed, so the Notes value of A1 runs to the end of the
  // text and swallows the A2 row with its line break. One order comes out of two lines.
  write(kHeader +
        "\nA1,Ann,Lee,9 Elm,,IL,Chicago,60601,RX1,1,555,\"ring twice\nA2,Bo,Ray,1 Oak,,IL,Chicago,60601,RX2,1,556,\n");
  testing::LogCapture log;
  const auto inserted = run(false);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].Notes, "ring twice\nA2,Bo,Ray,1 Oak,,IL,Chicago,60601,RX2,1,556,\n");
  EXPECT_THAT(log.text(), HasSubstr("][WARN] import.csv: the quoted Notes value of order \"A1\" runs over a line "
                                    "break; if a quote was left open, the rows after it were read into it\n"));

  write(file_of({order("B1"), order("B2")}));
  testing::LogCapture quiet;
  EXPECT_EQ(run(false).size(), 2u);
  EXPECT_EQ(quiet.text(), "");
}

TEST_F(ImportRun, TheStoredOrderHasEveryColumnOfTheRecord) {
  write(file_of({order("1")}));
  ASSERT_EQ(run().size(), 1u);
  auto q = connection_.prepare(
      "SELECT description, reference_number, price_set_id, price_set_text, refrigerated, declared_value, "
      "collection_location_company_name, collection_location_country, delivery_location_contact_name, "
      "delivery_location_postal_code, collection_signature_required, tracking_number, status, delivery_date, notes, "
      "comments, created_date FROM prime");
  ASSERT_TRUE(*q->step());
  // The values are compared with their type, so the integer 0 does not equal the text "0". The
  // company comes from kPharmacy, the price set from kDefaults, the contact name joins FirstName
  // and LastName, and Notes fills both notes and comments. These 16 values pair with columns 0 to
  // 15 by position, so a column added to the SELECT needs its value at the same place here.
  const std::vector<sqlite::Value> expected = {std::string("The Order Contains: \nRX1\n"),
                                               std::string("1"),
                                               std::string("PL-3"),
                                               std::string("Same Day"),
                                               std::int64_t{0},
                                               std::string(""),
                                               std::string("Acme"),
                                               std::string("USA"),
                                               std::string("Ann Lee"),
                                               std::string("60601"),
                                               std::int64_t{0},
                                               std::string(""),
                                               std::int64_t{0},
                                               std::string(""),
                                               std::string("n"),
                                               std::string("n")};
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) EXPECT_EQ(q->column(i), expected[i]) << q->column_name(i);
  // created_date is column 16, one past the list above, and only its length is checked.
  EXPECT_EQ(std::get<std::string>(q->column(16)).size(), 19u);
}

TEST_F(ImportRun, DuplicateIdsInTheFileGiveOneOrder) {
  // Ids are compared as written: the second "5" is a duplicate, while " 5" with its blank is an
  // order of its own. All three rows leave the file.
  write(file_of({order("5"), order("5"), order(" 5")}));
  EXPECT_EQ(run(), (std::vector<DeliveryRecord>{order("5"), order(" 5")}));
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"5", " 5"}));
  EXPECT_EQ(read(), kHeader);
}

TEST_F(ImportRun, NothingInsertedLeavesTheFileAlone) {
  execute("INSERT INTO prime (order_id) VALUES ('1')");
  // Run passes false for the line break, so a rewrite would cut "header only" down to kHeader;
  // finding the text unchanged shows that no rewrite took place. In the other case order 9 is
  // sound, but the short record after it fails the whole read, so 9 is not inserted either.
  const std::pair<std::string, std::string> cases[] = {
      {"header only", kHeader + "\n"},
      {"a bad row", file_of({order("9")}) + "9,x\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    write(text);
    testing::LogCapture log;
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(read(), text);
    EXPECT_FALSE(fs::exists(dir_.path() / "archive"));
    EXPECT_THAT(log.text(), Not(HasSubstr("Inserted")));
  }
  EXPECT_EQ(stored_ids(), std::vector<std::string>{"1"});
}

// A file far larger than any export, whatever fills it, is not read: memory stays
// bounded, the file stays as it was, and the run says why it refused it.
TEST_F(ImportRun, AFileFarLargerThanAnExportIsLeftUnread) {
  const std::string rows = file_of({order("1")}) + "\n";
  // Fills up with line feeds to exactly the size asked for. The size must not be below that of the
  // rows, or the unsigned subtraction would wrap round to a huge count.
  const auto padded = [&](std::size_t size) { return rows + std::string(size - rows.size(), '\n'); };
  const struct {
    std::string name, text;
    bool read;
  } cases[] = {
      {"blank lines", std::string(import_file_limit + 1, '\n'), false},
      {"one line", kHeader + std::string(import_file_limit, 'x'), false},
      {"a row and blank lines, at the limit", padded(import_file_limit), true},
      {"a row and blank lines, one byte over", padded(import_file_limit + 1), false},
  };
  const std::string refused =
      "it is larger than 16 MiB, far more than an export holds: it is not read and is left as it is";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text);
    const auto outcome = import_prime_file(path(), kPharmacy, kDefaults, connection_, false, false);
    if (c.read) {
      EXPECT_EQ(outcome.inserted, std::vector<DeliveryRecord>{order("1")});
      EXPECT_EQ(outcome.refused, "");
    } else {
      EXPECT_TRUE(outcome.inserted.empty());
      EXPECT_TRUE(read() == c.text);  // not EXPECT_EQ: a failure would print 16 MiB
      EXPECT_FALSE(fs::exists(dir_.path() / "archive"));
      EXPECT_EQ(outcome.refused, refused);
    }
    execute("DELETE FROM prime");
    // The case at the limit is read and leaves an archive and a stored order behind. Both must go,
    // or the next case would find an archive it did not make.
    fs::remove_all(dir_.path() / "archive");
  }
}

// Decided by the error's code, not its text: "Is a directory (os error 21)" and
// "Not a directory (os error 20)" are failures, not a file still to come.
TEST_F(ImportRun, OnlyAMissingFileIsWaitedFor) {
  fs::create_directory(dir_.path() / "folder.csv");
  testing::write_text(dir_.path() / "plain", "");
  // The third path goes through a plain file as if it were a folder, which the system reports as
  // error 20 and not as a missing file. Each entry is a log level, a bar and the message; {}
  // stands for the path, known only at run time.
  const std::pair<fs::path, std::string> cases[] = {
      {dir_.path() / "none.csv", "INFO|import.csv not found at {}, watching for new file..."},
      {dir_.path() / "folder.csv", "ERROR|Error parsing import.csv at {}: Is a directory (os error 21)"},
      {dir_.path() / "plain" / "import.csv", "ERROR|Error parsing import.csv at {}: Not a directory (os error 20)"},
  };
  for (const auto& [file, wanted] : cases) {
    SCOPED_TRACE(file.string());
    const auto bar = wanted.find('|');
    std::string message = wanted.substr(bar + 1);
    message.replace(message.find("{}"), 2, file.string());
    testing::LogCapture log;
    EXPECT_TRUE(import_prime_file(file.string(), kPharmacy, kDefaults, connection_, false, true).inserted.empty());
    EXPECT_THAT(log.text(), HasSubstr(line(wanted.substr(0, bar), message)));
  }
}

// The blocks build on one another: the first needs a folder without import.csv, and the later ones
// find the table, triggers and archive as the earlier ones left them.
TEST_F(ImportRun, FailuresAreLoggedAndTheRunGoesOn) {
  {
    testing::LogCapture log;
    EXPECT_TRUE(run().empty());
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_THAT(log.text(),
                HasSubstr(line("INFO", "import.csv not found at " + path() + ", watching for new file...")));
  }
  {
    write(file_of({order("1")}) + "1,2\n");
    testing::LogCapture log;
    EXPECT_TRUE(run().empty());
    EXPECT_THAT(log.text(),
                HasSubstr(line("ERROR", "Error parsing import.csv at " + path() +
                                            ": CSV error: record 2 (line: 3, byte: 132): found record with 2 "
                                            "fields, but the previous record has 12 fields")));
  }
  {
    // A row the database refuses stays in the file for the next run.
    execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON prime WHEN NEW.order_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END");
    write(file_of({order("bad"), order("good")}));
    testing::LogCapture log;
    // RAISE(ABORT) undoes only the statement that raised it, so the transaction stays open and
    // "good" is still inserted and committed.
    EXPECT_EQ(run(), std::vector<DeliveryRecord>{order("good")});
    EXPECT_EQ(read(), file_of({order("bad")}));
    EXPECT_THAT(log.text(), HasSubstr(line("ERROR", "Failed to insert order bad: refused")));
  }
  {
    // Refused once its row and a trigger's write are in: both are undone, the run goes on.
    execute(
        "DROP TRIGGER refuse; CREATE TABLE seen (id TEXT); CREATE TRIGGER refuse AFTER INSERT ON prime "
        "WHEN NEW.order_id = 'late bad' BEGIN INSERT INTO seen VALUES (NEW.order_id); "
        "SELECT RAISE(ABORT, 'refused late'); END");
    write(file_of({order("late bad"), order("after")}));
    EXPECT_EQ(run(), std::vector<DeliveryRecord>{order("after")});
    EXPECT_EQ(read(), file_of({order("late bad")}));
    const auto ids = stored_ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "late bad"), 0);
    {
      // The inner block ends this statement before the table is dropped below. SQLite refuses to
      // drop a table while a SELECT that has not run to its end is still open on the connection.
      auto seen = connection_.prepare("SELECT COUNT(*) FROM seen");
      ASSERT_TRUE(seen && *seen->step());
      EXPECT_EQ(std::get<std::int64_t>(seen->column(0)), 0);
    }
    execute("DROP TRIGGER refuse; DROP TABLE seen");
  }
  {
    // The rewrite fails: the order is in, the next run skips it.
    write(file_of({order("late")}));
    // The archive folder left by earlier blocks gives way to a plain file of that name, so the
    // copy cannot be made. The rewrite waits on the copy, so import.csv keeps its row although the
    // order is already in the table.
    fs::remove_all(dir_.path() / "archive");
    testing::write_text(dir_.path() / "archive", "not a folder");
    testing::LogCapture log;
    EXPECT_EQ(run(), std::vector<DeliveryRecord>{order("late")});
    EXPECT_EQ(read(), file_of({order("late")}));
    EXPECT_THAT(log.text(), HasSubstr(line("ERROR", "Failed to clear import file: Not a directory (os error 20)")));
    fs::remove(dir_.path() / "archive");
    // With the plain file gone, the run finds "late" already stored, inserts nothing and clears
    // the row that was left behind.
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(read(), kHeader);
  }
}

// What a run that cannot take the file in says of it, for the staff to mend.
TEST_F(ImportRun, ARefusedRunSaysWhy) {
  fs::create_directory(dir_.path() / "folder.csv");
  execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON prime WHEN NEW.order_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END");
  // A reason can stand beside success: "good" is inserted and leaves the file, yet the run still
  // reports the database's words for "bad". A missing file gives no reason, since it is only
  // waited for. None of these runs counts as postponed, unlike those the database does not keep as
  // a whole.
  const struct {
    std::string name, file, text, refused;
  } cases[] = {
      {"a cut row", path(), file_of({order("1")}) + "1,2\n",
       "CSV error: record 2 (line: 3, byte: 132): found record with 2 fields, but the previous record has 12 fields"},
      {"a folder by that name", (dir_.path() / "folder.csv").string(), "", "Is a directory (os error 21)"},
      {"a row the database refuses, beside one it takes", path(), file_of({order("bad"), order("good")}),
       "its orders cannot be saved in the database: refused"},
      {"a file taken in", path(), file_of({order("2")}), ""},
      {"no file", (dir_.path() / "none.csv").string(), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file == path()) write(c.text);
    const auto outcome = import_prime_file(c.file, kPharmacy, kDefaults, connection_, false, false);
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_FALSE(outcome.postponed);
  }
}

// The rows of a run are kept together or not at all: when the database undoes the
// run or refuses its commit, import.csv keeps every row for the next run.
TEST_F(ImportRun, ARunTheDatabaseDoesNotKeepLeavesTheFileWhole) {
  execute("INSERT INTO prime (order_id) VALUES ('known')");
  const struct {
    const char* name;
    const char* setup;
    const char* logged;
    const char* refused;
  } cases[] = {
      {"a row undoes the whole run",
       "CREATE TRIGGER undo BEFORE INSERT ON prime WHEN NEW.order_id = 'b' BEGIN SELECT RAISE(ROLLBACK, 'undone'); END",
       "Failed to save the imported orders: the database rolled the import back",
       "its orders cannot be saved in the database: undone"},
      {"the commit is refused",
       "PRAGMA foreign_keys = ON; CREATE TABLE owed (id TEXT REFERENCES nowhere (id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TABLE nowhere (id TEXT PRIMARY KEY);"
       "CREATE TRIGGER owe AFTER INSERT ON prime WHEN NEW.order_id = 'b' BEGIN INSERT INTO owed VALUES ('x'); END",
       "Failed to save the imported orders: FOREIGN KEY constraint failed",
       "its orders cannot be saved in the database: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    execute(c.setup);
    const std::string text = file_of({order("a"), order("known"), order("b"), order("c")});
    write(text);
    testing::LogCapture log;
    const auto outcome = import_prime_file(path(), kPharmacy, kDefaults, connection_, false, true);
    EXPECT_TRUE(outcome.inserted.empty());
    EXPECT_TRUE(outcome.postponed);
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_EQ(read(), text);
    EXPECT_FALSE(fs::exists(dir_.path() / "archive"));
    // Read through the connection the run used, so rows of a transaction left open would show
    // here. SQLite keeps the transaction open when a COMMIT fails on a foreign key, so the run
    // must roll it back itself.
    EXPECT_EQ(stored_ids(), std::vector<std::string>{"known"});
    EXPECT_THAT(log.text(), HasSubstr(line("ERROR", c.logged)));
    execute("DROP TRIGGER IF EXISTS undo; DROP TRIGGER IF EXISTS owe;");
  }
  // The file still holds the four rows of the last case. With the triggers gone the three new ones
  // go in, "known" is skipped, and the file is cleared.
  EXPECT_EQ(run(), (std::vector<DeliveryRecord>{order("a"), order("b"), order("c")}));
  EXPECT_EQ(read(), kHeader);
}

// Another writer holding the database (a second process's run, the page) is waited
// for, and what it committed meanwhile counts: the run checks under the lock.
TEST_F(ImportRun, ARunWaitsForAnotherWriterAndSeesWhatItAdded) {
  write(file_of({order("1"), order("2")}));
  auto other = database_.open();
  // BEGIN IMMEDIATE takes the write lock here, before the thread starts, so the run cannot get in
  // first. Order 1 is not visible to the run until the COMMIT about 300 ms later; a list of known
  // ids read before the lock was won would miss it.
  ASSERT_TRUE(other.execute("BEGIN IMMEDIATE; INSERT INTO prime (order_id) VALUES ('1');"));
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(other.execute("COMMIT"));
  });
  const auto inserted = run();
  // Joined before any check, because a std::thread destroyed while still joinable ends the
  // process, and because the thread uses the connection declared above.
  writer.join();
  EXPECT_EQ(inserted, std::vector<DeliveryRecord>{order("2")});
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(read(), kHeader);
}

// Past the wait the run is put off, the file untouched, for the watcher to try again.
TEST_F(ImportRun, ADatabaseHeldTooLongPostponesTheRun) {
  const std::string text = file_of({order("1")});
  write(text);
  auto other = database_.open();
  ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
  testing::LogCapture log;
  // The other connection does not let go, so this call returns only once its wait for the lock
  // runs out. Postponed without a reason sets it apart from a refused commit, which gives both.
  const auto outcome = import_prime_file(path(), kPharmacy, kDefaults, connection_, false, true);
  EXPECT_TRUE(outcome.postponed);
  EXPECT_EQ(outcome.refused, "") << "a busy database is waited for, not a refusal";
  EXPECT_EQ(read(), text);
  EXPECT_THAT(log.text(), HasSubstr(line("ERROR", "Could not start the import in the database: database is locked")));
  // Once the lock is released, the same untouched file goes in on the next run.
  ASSERT_TRUE(other.execute("ROLLBACK"));
  EXPECT_EQ(run(), std::vector<DeliveryRecord>{order("1")});
}

TEST_F(ImportRun, WithoutVerboseNothingIsLogged) {
  // The repeated id takes the run through the skipping of a known order as well, which must be
  // just as silent as the insertion.
  write(file_of({order("1"), order("1")}));
  testing::LogCapture log;
  EXPECT_EQ(run(false), std::vector<DeliveryRecord>{order("1")});
  EXPECT_EQ(log.text(), "");
}

// A value can span lines only through a quote, perhaps one left open: staff are
// warned of each such row, whatever the verbose setting, and of no other.
TEST_F(ImportRun, AValueOverALineBreakIsWarnedOf) {
  // One value breaks at an LF in Notes, the other at a CR in Add2, so the warning must cover both
  // characters and more than the last column. The unbroken row between them must not be named.
  DeliveryRecord feed = order("lf"), cr = order("cr");
  feed.Notes = "ring\ntwice";
  cr.Add2 = "back\rdoor";
  write(file_of({feed, order("plain"), cr}));
  testing::LogCapture log;
  EXPECT_EQ(run(false).size(), 3U);
  for (const char* id : {"lf", "cr"})
    EXPECT_THAT(log.text(), HasSubstr(std::string("value of order \"") + id + "\" runs over a line break"));
  EXPECT_THAT(log.text(), Not(HasSubstr("order \"plain\" runs")));
}

}  // namespace
}  // namespace ve::prime_rx
