// Clearing import.csv after a run, on a real folder.
#include "src/prime_rx/import_clearing.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/prime_rx/import_archive.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "tests/support/files.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Clears import.csv on a real folder and checks what is left in the file and in its archive. A
// clearing gets the orders a run took in, reads the file afresh, copies it to the archive and
// writes back the rows whose ids were not among those orders. The tests build files with the
// importer's own writer through order(), line_of() and file_of(), so expected and actual text
// share one format. When a step before the rewrite fails, import.csv must stay as it was.
const std::string kHeader(import_header_line);

// The fields are in the record's order, which is not the file's: the record has city, state, zip
// and phone in a row, while a line has state before city and the phone near its end.
DeliveryRecord order(std::string id) {
  return {id, "Ann", "Lee", "1 Main", "", "Springfield", "IL", "62701", "555", "RX1", "1", ""};
}

// Writes a file with this one row and cuts off the header and its line end, leaving the row as the
// importer would write it.
std::string line_of(const DeliveryRecord& r) {
  const DeliveryRecord* rows[] = {&r};
  return import_file_text(rows, false).substr(kHeader.size() + 1);
}

std::string file_of(std::initializer_list<DeliveryRecord> rows) {
  std::string text = kHeader + "\n";
  for (const auto& r : rows) text += line_of(r);
  return text;
}

// Sorted because a directory is listed in no fixed order. The stamps in the archive names are
// zero-padded, so sorting by name also puts the oldest copy first.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ImportClearing : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "import.csv"; }
  fs::path archive() const { return dir_.path() / "archive"; }
  std::string path() const { return file().string(); }
  void write(const std::string& text) const { testing::write_text(file(), text); }
  std::string read() const { return testing::read_text(file()); }
  // Makes copies named 00 to copies - 1 in the seconds place, padded to two digits so that name
  // order is age order. Their 2020 date makes them older than a copy the clearing adds.
  void fill_archive(int copies) const {
    fs::create_directory(archive());
    for (int i = 0; i < copies; ++i)
      testing::write_text(
          archive() / ("import-2020-01-01_00-00-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".csv"), "x");
  }
  testing::TempFolder dir_;
};

TEST_F(ImportClearing, EverythingTakenInLeavesTheHeaderAlone) {
  for (bool add_new_line : {false, true}) {
    SCOPED_TRACE(add_new_line);
    const std::string before = file_of({order("1"), order("2")});
    write(before);
    const DeliveryRecord inserted[] = {order("1"), order("2")};
    ASSERT_TRUE(clear_import_file(path(), add_new_line, inserted, false));
    EXPECT_EQ(read(), add_new_line ? kHeader + "\n" : kHeader);
    // The literal sizes pin the header itself: 85 bytes, or 86 with a line end. Comparing with
    // kHeader alone would not notice a changed header.
    EXPECT_EQ(read().size(), add_new_line ? 86u : 85u);
    fs::remove_all(archive());
  }
}

TEST_F(ImportClearing, RowsNotTakenInAreWrittenBackWhatever) {
  // Covers what quoting and trimming could spoil: quotes inside a value, a comma, a field of
  // blanks alone and a slash.
  const DeliveryRecord quoted{"2",  "Jo",    "Say \"hi\"", "Apt 4, Rear", "   ", "Springfield",
                              "IL", "62701", "555",        "A/B",         "2",   ""};
  const std::string before = file_of({order("1"), quoted, order("3")});
  for (bool add_new_line : {false, true}) {
    write(before);
    const DeliveryRecord inserted[] = {order("1"), order("3")};
    testing::LogCapture log;
    ASSERT_TRUE(clear_import_file(path(), add_new_line, inserted, true));
    EXPECT_EQ(read(), kHeader + "\n2,Jo,\"Say \"\"hi\"\"\",\"Apt 4, Rear\",   ,IL,Springfield,62701,A/B,2,555,\n");
    EXPECT_THAT(
        log.text(),
        HasSubstr(
            "[vazazovid_urirudav_uri::prime_rx::command][INFO] 1 unprocessed row(s) written back to import.csv\n"));
    // Reading the file back must give the same record, so a row can be written back at one run
    // after another without changing.
    auto back = read_import_csv(path());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, std::vector<DeliveryRecord>{quoted});
  }
}

TEST_F(ImportClearing, KeysAreTheOrderIdsExactlyAsWritten) {
  // " 42 " is another order than "42" for the run's duplicate check, so it stays.
  write(file_of({order("42"), order(" 42 "), order("42")}));
  const DeliveryRecord inserted[] = {order("42")};
  testing::LogCapture log;
  ASSERT_TRUE(clear_import_file(path(), false, inserted, true));
  // One inserted "42" removes both of its lines, while the id with blanks around it stays.
  EXPECT_EQ(read(), file_of({order(" 42 ")}));
  write(file_of({order("5"), order("5")}));
  const DeliveryRecord five[] = {order("5")};
  ASSERT_TRUE(clear_import_file(path(), false, five, true));
  EXPECT_EQ(read(), kHeader);
  // Two lines of order 5 were in the file, yet the count is 1: it is not the number of lines
  // removed.
  EXPECT_THAT(log.text(), HasSubstr("[INFO] All 1 row(s) processed — import.csv cleared to header only\n"));
}

TEST_F(ImportClearing, RowsAddedSinceTheRunsReadAreKept) {
  // The run read and inserted 1 and 2; meanwhile the pharmacy system added 3.
  write(file_of({order("1"), order("2"), order("3")}));
  const DeliveryRecord inserted[] = {order("1"), order("2")};
  ASSERT_TRUE(clear_import_file(path(), false, inserted, false));
  EXPECT_EQ(read(), file_of({order("3")}));
}

TEST_F(ImportClearing, TheArchiveHoldsTheFileAsItWas) {
  // The byte order mark in front shows that the archive gets the file's bytes and not rows written
  // anew, which would lack it.
  const std::string before = "\xEF\xBB\xBF" + file_of({order("1")});
  write(before);
  const DeliveryRecord inserted[] = {order("1")};
  ASSERT_TRUE(clear_import_file(path(), false, inserted, false));
  const auto names = names_in(archive());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_THAT(names[0], ::testing::MatchesRegex("import-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.csv"));
  EXPECT_EQ(testing::read_text(archive() / names[0]), before);

  // A second copy in the same second gets a name of its own.
  write(before);
  ASSERT_TRUE(clear_import_file(path(), false, inserted, false));
  write(before);
  ASSERT_TRUE(clear_import_file(path(), false, inserted, false));
  EXPECT_EQ(names_in(archive()).size(), 3u);
  for (const auto& name : names_in(archive())) EXPECT_EQ(testing::read_text(archive() / name), before) << name;
}

TEST_F(ImportClearing, TheBoundCountsAndDeletesOnlyOurCopies) {
  struct Case {
    int copies;
    int left;
  };
  // The new copy counts towards the bound of 50: 49 + 1 deletes nothing, 50 + 1 deletes one and 60
  // + 1 deletes eleven.
  for (const Case c : {Case{49, 50}, Case{50, 50}, Case{60, 50}}) {
    SCOPED_TRACE(c.copies);
    fs::remove_all(archive());
    fill_archive(c.copies);
    // Sorting before every copy by name, and a folder: neither counts nor goes.
    testing::write_text(archive() / "Notes.txt", "mine");
    fs::create_directory(archive() / "Aaa");
    write(file_of({order("1")}));
    const DeliveryRecord inserted[] = {order("1")};
    ASSERT_TRUE(clear_import_file(path(), false, inserted, false));
    auto names = names_in(archive());
    // The 2 are the note and the folder, which are there besides the copies.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(c.left + 2));
    EXPECT_EQ(names[0], "Aaa");
    EXPECT_EQ(names[1], "Notes.txt");
    // The oldest went first.
    const int deleted = c.copies + 1 - c.left;
    EXPECT_EQ(names[2],
              "import-2020-01-01_00-00-" + std::string(deleted < 10 ? "0" : "") + std::to_string(deleted) + ".csv");
  }
}

TEST_F(ImportClearing, FailuresBeforeTheRewriteLeaveTheFileAsItWas) {
  const DeliveryRecord inserted[] = {order("1")};
  const std::string before = file_of({order("1"), order("2")});

  write(before);
  // A file under the archive's name keeps the copy from being made, and without a copy import.csv
  // is not rewritten.
  testing::write_text(archive(), "a file, not a folder");
  auto not_a_folder = clear_import_file(path(), false, inserted, false);
  ASSERT_FALSE(not_a_folder);
  EXPECT_EQ(not_a_folder.error(), "Not a directory (os error 20)");
  EXPECT_EQ(read(), before);
  fs::remove(archive());

  // The pharmacy system is half-way through a row: nothing is rewritten.
  write(before + "3,Ann");
  auto torn = clear_import_file(path(), false, inserted, false);
  ASSERT_FALSE(torn);
  EXPECT_THAT(torn.error(), HasSubstr("found record with 2 fields"));
  EXPECT_EQ(read(), before + "3,Ann");

  fs::remove(file());
  auto gone = clear_import_file(path(), false, inserted, false);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "No such file or directory (os error 2)");
  // A file that has gone is not created again with just a header.
  EXPECT_FALSE(fs::exists(file()));

  // Even the bare file name is refused; it is not taken as lying in the current folder.
  for (std::string no_parent : {"", "/", "import.csv"}) {
    auto failed = clear_import_file(no_parent, false, inserted, false);
    ASSERT_FALSE(failed) << no_parent;
    EXPECT_EQ(failed.error(), "Could not determine parent directory");
  }
}

TEST_F(ImportClearing, TheRewrittenFileKeepsItsMode) {
  write(file_of({order("1")}));
  // Under the common umask of 022 a new file would get 0644, so a rewrite that did not carry the
  // mode over would show here.
  fs::permissions(file(), fs::perms(0664));
  const DeliveryRecord inserted[] = {order("1")};
  ASSERT_TRUE(clear_import_file(path(), false, inserted, false));
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms(0664));
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"archive", "import.csv"})) << "no temporary file left";
}

}  // namespace
}  // namespace ve::prime_rx
