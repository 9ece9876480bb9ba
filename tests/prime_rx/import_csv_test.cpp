// import.csv as the PrimeRx system writes it and as this program writes it back.
#include "src/prime_rx/import_csv.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/files.hpp"

namespace ve::prime_rx {
namespace {

// Pins down how the text of import.csv becomes DeliveryRecord values and how records become text
// again. Most tests hand parse_import_csv a text built from this header and row, then compare the
// records or the exact error string; others go through read_import_csv for file faults and
// import_file_text for the written form. Values are placed by column name, so this column order
// and that of import_header_line must both read. One bad record fails the whole text, so a result
// is either its rows or one error.
const std::string kHeader = "OrderID,FirstName,LastName,Add1,Add2,City,State,ZipCode,PhoneNum,RxList,RxCount,Notes";
// 65 bytes long. After the 85-byte header and its LF this row starts at byte 86 and a second one
// at byte 152; the expected error places are built from these lengths.
const std::string kRow = "7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2,ring";
const std::string kBom = "\xEF\xBB\xBF";

DeliveryRecord ann() {
  return {"7", "Ann", "Lee", "1 Main St", "", "Springfield", "IL", "62701", "555-0100", "RX1/RX2", "2", "ring"};
}

DeliveryRecord with(std::string DeliveryRecord::*member, std::string value) {
  DeliveryRecord r = ann();
  r.*member = std::move(value);
  return r;
}

// Words a place as the parser does. The header is not counted as a record, so the first row is
// record 1; lines count from 1; the byte is the zero-based offset where the reading of that record
// began.
std::string at(int record, std::size_t line, std::size_t byte) {
  return "record " + std::to_string(record) + " (line: " + std::to_string(line) + ", byte: " + std::to_string(byte) +
         ")";
}

TEST(ImportCsv, ReadsRowsByColumnName) {
  struct Case {
    std::string name, text;
    std::vector<DeliveryRecord> rows;
  };
  const std::string written_order = std::string(import_header_line) + ",Extra";
  // A header that lacks a column or names one twice is accepted while no row follows; the error
  // test below shows the same faults failing once a row must be filled from it. A trailing comma
  // is fine when header and row both have it, since both then count 13 fields.
  const Case cases[] = {
      {"empty file", "", {}},
      {"byte-order mark alone", kBom, {}},
      {"header alone", kHeader + "\n", {}},
      {"header alone, without Notes", "OrderID,FirstName\n", {}},
      {"header alone, City twice", kHeader + ",City\n", {}},
      {"LF", kHeader + "\n" + kRow + "\n", {ann()}},
      {"CR LF", kHeader + "\r\n" + kRow + "\r\n", {ann()}},
      {"CR", kHeader + "\r" + kRow + "\r", {ann()}},
      {"no line break at the end", kHeader + "\n" + kRow, {ann()}},
      {"byte-order mark skipped", kBom + kHeader + "\n" + kRow, {ann()}},
      {"empty lines skipped", "\n\r\n" + kHeader + "\n\n\r\n\r" + kRow + "\n\n", {ann()}},
      // What a writer at its own offset leaves after the file was cut back under it.
      {"NUL bytes before a row read as blank", kHeader + "\n" + std::string(300, '\0') + kRow + "\n", {ann()}},
      {"NUL bytes end a header without its line break", kHeader + std::string(3, '\0') + kRow, {ann()}},
      {"columns by name, others dropped",
       written_order + "\n7,Ann,Lee,1 Main St,,IL,Springfield,62701,RX1/RX2,2,555-0100,ring,x",
       {ann()}},
      {"trailing comma everywhere", kHeader + ",\n" + kRow + ",\n", {ann()}},
      {"quoted comma",
       kHeader + "\n7,Ann,Lee,\"Apt 4, Rear\",,Springfield,IL,62701,555-0100,RX1/RX2,2,ring",
       {with(&DeliveryRecord::Add1, "Apt 4, Rear")}},
      {"quoted line break",
       kHeader + "\n7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2,\"ring\r\ntwice\"",
       {with(&DeliveryRecord::Notes, "ring\r\ntwice")}},
      {"doubled quote",
       kHeader + "\n7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2,\"say \"\"hi\"\"\"",
       {with(&DeliveryRecord::Notes, "say \"hi\"")}},
      {"text after the closing quote",
       kHeader + "\n7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2,\"ri\"ng x",
       {with(&DeliveryRecord::Notes, "ring x")}},
      {"quote inside a value is a character",
       kHeader + "\n7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2,r\"i\"ng",
       {with(&DeliveryRecord::Notes, "r\"i\"ng")}},
      {"open quote runs to the end",
       kHeader + "\n7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2,\"ring,\nx",
       {with(&DeliveryRecord::Notes, "ring,\nx")}},
      {"blanks kept",
       kHeader + "\n7,Ann,Lee,1 Main St,,Springfield,IL, 12345 ,555-0100,RX1/RX2,2,ring",
       {with(&DeliveryRecord::ZipCode, " 12345 ")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = parse_import_csv(c.text);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(ImportCsv, TheFirstBadRecordFailsTheWholeReadWithItsPlace) {
  const std::string count_text = ": found record with 13 fields, but the previous record has 12 fields";
  const std::size_t after_row = kHeader.size() + 1 + kRow.size() + 1;
  struct Case {
    std::string name, text, error;
  };
  const Case cases[] = {
      {"trailing comma in a row", kHeader + "\n" + kRow + ",\n" + kRow,
       "CSV error: " + at(1, 2, kHeader.size() + 1) + count_text},
      {"after a sound row", kHeader + "\n" + kRow + "\n" + kRow + ",",
       "CSV error: " + at(2, 3, after_row) + count_text},
      {"empty lines before the row count", kHeader + "\n\n\n" + kRow + "\n" + kRow + ",",
       "CSV error: " + at(2, 5, after_row + 2) + count_text},
      {"byte-order mark counts as bytes", kBom + kHeader + "\n" + kRow + ",",
       "CSV error: " + at(1, 2, 3 + kHeader.size() + 1) + count_text},
      // A record ends at its CR; the next one's reading starts at the LF.
      {"CR LF", kHeader + "\r\n" + kRow + "\r\n" + kRow + ",",
       "CSV error: " + at(2, 2, kHeader.size() + 2 + kRow.size() + 1) + count_text},
      {"fewer fields", kHeader + "\n1,2",
       "CSV error: " + at(1, 2, kHeader.size() + 1) +
           ": found record with 2 fields, but the previous record has 12 fields"},
      {"name in another case", "orderid" + kHeader.substr(7) + "\n" + kRow,
       "CSV deserialize error: " + at(1, 2, kHeader.size() + 1) + ": missing field `OrderID`"},
      {"name with a blank", " " + kHeader + "\n" + kRow,
       "CSV deserialize error: " + at(1, 2, kHeader.size() + 2) + ": missing field `OrderID`"},
      {"first missing in declaration order",
       "OrderID,FirstName,LastName,Add1,Add2,State,ZipCode,PhoneNum,RxList,RxCount\n"
       "1,2,3,4,5,6,7,8,9,10",
       "CSV deserialize error: " + at(1, 2, 75) + ": missing field `City`"},
      {"doubled name", kHeader + ",City\n" + kRow + ",Rome",
       "CSV deserialize error: " + at(1, 2, kHeader.size() + 6) + ": duplicate field `City`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = parse_import_csv(c.text);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error(), c.error);
  }
}

// The rewrite reads only the rows it keeps. The filter sees each OrderID as written,
// whatever its column; a row that cannot be read still fails the whole file, kept or
// not; and a row read after a longer one carries nothing of it.
TEST(ImportCsv, AFilteredReadKeepsTheChosenRowsAndStillFailsOnABadOne) {
  // OrderID stands second, behind a quoted note with a comma in it, so splitting at each comma
  // would hand the filter the wrong text for row 8.
  const std::string header = "Notes,OrderID,FirstName,LastName,Add1,Add2,City,State,ZipCode,PhoneNum,RxList,RxCount";
  const std::string text = header + "\n\"a long note, quoted\",8,Bo,Day,2 Elm St,Apt 9,Rome,NY,13440,555,RX9,1\n" +
                           "ring,7,Ann,Lee,1 Main St,,Springfield,IL,62701,555-0100,RX1/RX2,2\n" + ",9,,,,,,,,,,\n";
  std::vector<std::string> seen;
  auto kept = parse_import_csv(text, [&](std::string_view id) {
    seen.emplace_back(id);
    return id != "8";
  });
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(seen, (std::vector<std::string>{"8", "7", "9"}));
  // Row 7 has an empty Add2 right after a skipped row with "Apt 9" there, and row 9 holds nothing
  // but its id, so text left over from an earlier row would show here.
  EXPECT_EQ(*kept, (std::vector<DeliveryRecord>{ann(), DeliveryRecord{.OrderID = "9"}}));
  EXPECT_EQ(parse_import_csv(text).value().size(), 3u);

  // The filter turns down each row, yet the two-field record must give the same error as an
  // unfiltered read.
  auto bad = parse_import_csv(text + "1,2\n", [](std::string_view) { return false; });
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), parse_import_csv(text + "1,2\n").error());
}

// Lets the process map `headroom` bytes more than it has mapped now.
void limit_address_space(std::size_t headroom) {
  // The first number in statm is the total mapped size in pages. Zero stands for a file that could
  // not be opened or read, and ends the process below.
  std::size_t pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlimit limit{pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
  // Exit code 2 means the limit could not be set, 1 a wrong result. Without this check the parse
  // could run with no limit and the test would pass without proving anything.
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
}

// Memory follows the rows read, not the line feeds: 8 MiB of blank lines after one
// row reads within a few hundred MiB, as on a desk PC with little to spare.
TEST(ImportCsvDeathTest, BlankLinesCostNoMemory) {
  // Built before the limit is set, so its own 8 MiB are already mapped. The 256 MiB of headroom
  // come to 32 bytes for each of the 8,388,608 blank lines; a parser that stored more than that
  // per line would run out.
  const std::string text = kHeader + "\n" + kRow + "\n" + std::string(std::size_t{8} << 20, '\n');
  // The block runs in a child process, so the lowered limit does not bind the tests that follow.
  EXPECT_EXIT(
      {
        limit_address_space(std::size_t{256} << 20);
        const auto rows = parse_import_csv(text);
        std::_Exit(rows && *rows == std::vector<DeliveryRecord>{ann()} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ImportCsv, FileFailuresAreTheSystemsTexts) {
  testing::TempFolder dir;
  auto missing = read_import_csv((dir.path() / "import.csv").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  // é in a one-byte code page.
  testing::write_text(dir.path() / "import.csv", kHeader + "\n7,Ren\xE9,Lee,1 Main St,,Springfield,IL,62701,5,R,1,n");
  // In UTF-8 the byte E9 opens a three-byte sequence, which the comma after it cannot continue.
  // The whole file is refused; no name is taken in garbled.
  auto latin1 = read_import_csv((dir.path() / "import.csv").string());
  ASSERT_FALSE(latin1);
  EXPECT_EQ(latin1.error(), "stream did not contain valid UTF-8");

  testing::write_text(dir.path() / "import.csv", kBom + kHeader + "\r\n" + kRow + "\r\n");
  auto read = read_import_csv((dir.path() / "import.csv").string());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, std::vector<DeliveryRecord>{ann()});
}

TEST(ImportCsv, WrittenRowsReadBackUnchanged) {
  DeliveryRecord tricky{"42", "Jo",    "O\"Neil", "Apt 4, Rear", "   ", "Springfield",
                        "IL", "62701", "555",     "A/B",         "2",   "line\nbreak\rcr"};
  const DeliveryRecord* rows[] = {&tricky};
  const std::string text = import_file_text(rows, false);
  EXPECT_EQ(text, std::string(import_header_line) +
                      "\n42,Jo,\"O\"\"Neil\",\"Apt 4, Rear\",   ,IL,Springfield,62701,A/B,2,555,\"line\nbreak\rcr\"\n");
  auto back = parse_import_csv(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, std::vector<DeliveryRecord>{tricky});
  DeliveryRecord with_nul = tricky;
  // The length is passed because a plain literal would end at the NUL and store "A" alone. Within
  // a value the NUL must survive, while NUL bytes ahead of a row read as blank.
  with_nul.RxList = std::string("A\0B", 3);
  const DeliveryRecord* nul_rows[] = {&with_nul};
  EXPECT_EQ(parse_import_csv(import_file_text(nul_rows, false)).value(), std::vector<DeliveryRecord>{with_nul});

  // With no rows the flag decides whether a line break follows the header. With rows the text ends
  // in one even when the flag is false, as above.
  EXPECT_EQ(import_file_text({}, false), import_header_line);
  EXPECT_EQ(import_file_text({}, true), std::string(import_header_line) + "\n");
  EXPECT_EQ(import_header_line.size(), 85u);
}

TEST(ImportCsv, TheFileNameMatchesInAnyAsciiCase) {
  for (const char* name : {"import.csv", "IMPORT.CSV", "Import.Csv"}) EXPECT_TRUE(is_import_file_name(name)) << name;
  for (const char* name : {"import.csv.bak", "import.csv ", " import.csv", "export.csv", "import_csv", ""})
    EXPECT_FALSE(is_import_file_name(name)) << name;
}

TEST(ImportCsv, JsonFormKeepsDeclarationOrder) {
  // ordered_json keeps keys as they were added; plain nlohmann::json would sort them and put Add1
  // first.
  nlohmann::ordered_json j = ann();
  EXPECT_EQ(j.dump(), R"({"OrderID":"7","FirstName":"Ann","LastName":"Lee","Add1":"1 Main St","Add2":"",)"
                      R"("City":"Springfield","State":"IL","ZipCode":"62701","PhoneNum":"555-0100",)"
                      R"("RxList":"RX1/RX2","RxCount":"2","Notes":"ring"})");
}

}  // namespace
}  // namespace ve::prime_rx
