// The pharmacy system's lookup files: the record reader and the two look-ups.
#include "src/computer_rx/lookup_files.hpp"

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace ve::computer_rx {
namespace {

// Every record until the end, or "error: {text}" in place of the one that fails.
std::vector<LookupRecord> records_of(std::string_view text) {
  LookupRecordReader reader(text);
  std::vector<LookupRecord> records;
  for (;;) {
    // The result has two layers: an error, or a success that holds either a record or nothing at
    // the end of the text.
    auto next = reader.next();
    // Reading stops at the first error. Its text becomes a record of one field, so the tables can
    // list it as the last expected entry.
    if (!next) return records.push_back({"error: " + next.error()}), records;
    if (!*next) return records;
    records.push_back(std::move(**next));
  }
}

TEST(LookupRecords, ReadAsTabSeparatedCsv) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<LookupRecord> records;
  };
  // The first record sets the field count for the rest. In the row with the bad length, "c" has
  // one field after a record of two, so the error takes its place and "d", "e" is not reached. Two
  // tabs after " a " give three fields, the last two empty.
  const Case cases[] = {
      {"LF, CR and CRLF all end a record",
       "a\tb\nc\td\re\tf\r\ng\th",
       {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
      {"empty lines are skipped", "\n\r\na\tb\n\n\r\n\rc\td\n", {{"a", "b"}, {"c", "d"}}},
      {"quoted fields may hold tabs, line ends and doubled quotes",
       "\"x\ty\"\t\"say \"\"hi\"\"\"\t\"two\nlines\"\n",
       {{"x\ty", "say \"hi\"", "two\nlines"}}},
      {"a quote inside an unquoted field is kept", "O\"Neil\tO'Neil", {{"O\"Neil", "O'Neil"}}},
      {"nothing is trimmed", " a \t\t", {{" a ", "", ""}}},
      {"a record of another length fails where it stands",
       "a\tb\nc\nd\te",
       {{"a", "b"}, {"error: record 2 (line 2): found record with 1 fields, but the previous record has 2 fields"}}},
      {"an empty text has no records", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records_of(c.text), c.records);
  }
  // Here both kinds of quote are removed, even inside a field, while the reader above keeps them
  // in unquoted fields.
  EXPECT_EQ(tab_record_fields_unquoted({"\"T1\"", "O'Neil", "12.00"}),
            (std::vector<std::string>{"T1", "ONeil", "12.00"}));
}

// A record of `fields` fields: the key, then "f1", "f2", … with `value` at `at`.
std::string record(const std::string& key, int fields, int at = -1, const std::string& value = "") {
  std::string line = key;
  // The default position of -1 matches no field, since counting starts at 1. For example, key "T1"
  // with 25 fields and "C1" at 2 gives T1, f1, C1, f3 and so on to f24.
  for (int i = 1; i < fields; ++i) line += "\t" + (i == at ? value : "f" + std::to_string(i));
  return line + "\r\n";
}

TEST(LookupFiles, TheFirstRecordWithTheKeyDecides) {
  struct Case {
    const char* name;
    std::string lord;
    std::string key;
    std::string customer;  // or "error"
  };
  // The search reads record by record and stops at the first match. With T1 of 30 fields before T2
  // of 25, the answer C1 is found before the lengths clash. With T0 of 30, T2 of 25 and then T1,
  // the clash comes first and the look-up fails. A first match without a field 2 gives an empty
  // customer, not an error.
  const Case cases[] = {
      {"match", record("T0", 25, 2, "C0") + record("T1", 25, 2, "C1"), "T1", "C1"},
      {"first of two for one ticket", record("T1", 25, 2, "C1") + record("T1", 25, 2, "C2"), "T1", "C1"},
      {"no match", record("T1", 25, 2, "C1"), "T9", ""},
      {"keys compare exactly", record("T1", 25, 2, "C1"), "t1", ""},
      {"the key's prefix is no match", record("T10", 25, 2, "C1"), "T1", ""},
      {"the empty key matches only an empty key", record("", 25, 2, "C0") + record("T1", 25, 2, "C1"), "", "C0"},
      {"too short a first match", "T1\tx\r\n", "T1", ""},
      {"a bad length after the match is never reached", record("T1", 30, 2, "C1") + record("T2", 25), "T1", "C1"},
      {"a bad length before the match fails", record("T0", 30) + record("T2", 25) + record("T1", 30, 2, "C1"), "T1",
       "error"},
      {"an empty file", "", "T1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder dir;
    testing::write_text(dir.path() / "LORD.txt", c.lord);
    auto found = lookup_ticket_customer(dir.path().string(), c.key, kOrdersFile);
    // An empty string means no customer was found, so a failed look-up needs the separate word
    // "error" to be told apart from it.
    EXPECT_EQ(found ? *found : "error", c.customer);
  }
}

TEST(LookupFiles, PhonesComeFromFieldSevenOfTheCustomerFile) {
  testing::TempFolder dir;
  const std::string folder = dir.path().string();
  // A missing file is an error, unlike a missing key, which gives an empty answer.
  EXPECT_EQ(lookup_customer_phone(folder, "C1", kCustomersFile).error(), "No such file or directory (os error 2)");

  // The file the watcher creates as LCUSTOMER.TXT is the one read as LCUSTOMER.txt.
  testing::write_text(dir.path() / "LCUSTOMER.TXT", record("C1", 8, 7, "555-0199") + record("C2", 8));
  EXPECT_EQ(lookup_customer_phone(folder, "C1", kCustomersFile), "555-0199");
  // Seven fields are numbered 0 to 6, so there is no field 7 to read even though the key matches.
  testing::write_text(dir.path() / "LCUSTOMER.TXT", record("C1", 7));
  EXPECT_EQ(lookup_customer_phone(folder, "C1", kCustomersFile), "") << "seven fields are too few";
  // The last byte opens a longer UTF-8 sequence that nothing completes. Were the text valid, this
  // short record would give an empty phone like the one before; the encoding error wins although
  // the key matches.
  testing::write_text(dir.path() / "LCUSTOMER.TXT", "C1\tJos\xE9");
  EXPECT_EQ(lookup_customer_phone(folder, "C1", kCustomersFile).error(), "stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace ve::computer_rx
