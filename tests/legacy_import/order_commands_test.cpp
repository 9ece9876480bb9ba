// The PrimeRx and ComputerRx previews and imports over small stores written by the
// test, against a database made by the real migrations: store lines and rows
// already there in, counts and rows after out.
#include <gtest/gtest.h>

#include <array>

#include "tests/legacy_import/legacy_home.hpp"

namespace ve {
namespace {

using legacy_import::LegacyImportPreview;
using legacy_import::LegacyImportResult;
using testing::LegacyHome;
using testing::Store;
using Counts = std::array<std::uint64_t, 6>;

// totalLines, validRows, skippedMissingFields, parseErrors, alreadyImported, wouldInsert
Counts counts(const LegacyImportPreview& p) {
  // The Counts literals in the case tables carry no names, so this order must stay in step with
  // every one of them.
  return {p.total_lines, p.valid_rows, p.skipped_missing_fields, p.parse_errors, p.already_imported, p.would_insert};
}
// totalLines, parsedRows, insertedRows, skippedMissingFields, skippedDuplicates, parseErrors
Counts counts(const LegacyImportResult& r) {
  // The same position means different things in the two overloads: the third number is
  // skippedMissingFields for a preview but insertedRows for an import.
  return {r.total_lines,        r.parsed_rows, r.inserted_rows, r.skipped_missing_fields,
          r.skipped_duplicates, r.parse_errors};
}

// The JSON shape is fine; the 0xFF byte inside the value makes the whole line unreadable, so it is
// a fault before any parsing.
const std::string kNotUtf8Line = "{\"OrderId\":\"X\xff\",\"_id\":\"bad\"}";

// One store and the rows already in the table, with what the preview and then the import must
// report. Both run against the same database, so rows_after lists the existing rows as well as the
// new ones.
struct PrimeCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> existing;  // order ids already in prime
  Counts preview;
  Counts import;
  std::vector<std::string> rows_after;  // order_id|status of prime, by id
};

// The id is pasted in without escaping. The line has no order key, yet it still parses as a
// record, so it is never a parse error.
std::string tombstone(const std::string& id) { return R"({"$$deleted":true,"_id":")" + id + "\"}"; }

// The two sets of counts have different units. A preview counts the distinct keys of documents
// that are still live, an import counts the readable lines that are not blank. In the case with
// one key on three documents the preview sees one order, while the import reads 4 lines, takes d1
// and d3 as parsed, inserts the first and skips the second as a duplicate. Among the bad lines,
// the unreadable one adds to parseErrors but not to the import's totalLines, hence 5 and 5 for six
// lines.
const PrimeCase kPrimeCases[] = {
    {"empty store", {}, {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
    {"blank lines only", {"", "   ", "\t \u3000"}, {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
    {"one key on three documents, one of them deleted",
     {R"({"OrderId":"A1","_id":"d1"})", R"({"OrderId":"A1","_id":"d2"})", R"({"OrderId":"A1","_id":"d3"})",
      tombstone("d2")},
     {},
     {1, 1, 0, 0, 0, 1},
     {4, 2, 1, 0, 1, 0},
     {"A1|0"}},
    {"the last line of a document is its state",
     {R"({"OrderId":"A1","Status":0,"_id":"d1"})", R"({"OrderId":"A1","Status":1,"_id":"d1"})",
      R"({"OrderId":"A1","Status":2,"_id":"d1"})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {3, 1, 1, 0, 0, 0},
     {"A1|2"}},
    {"a deletion before its document removes it",
     {tombstone("d1"), R"({"OrderId":"A1","_id":"d1"})", R"({"OrderId":"B2","_id":"d2"})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {3, 1, 1, 0, 0, 0},
     {"B2|0"}},
    {"a deletion line alone counts as a line only", {tombstone("zz")}, {}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {}},
    {"deletion marks other than the literal true remove nothing",
     {R"({"OrderId":"A1","_id":"d1"})", R"({"$$deleted":"true","_id":"d1","OrderId":"B1"})",
      R"({"$$deleted":1,"_id":"d3","OrderId":"C1"})"},
     {},
     {2, 2, 0, 0, 0, 2},
     {3, 2, 2, 0, 0, 0},
     {"B1|0", "C1|0"}},
    {"keys compare exactly with the table",
     {R"({"OrderId":"abc","_id":"d1"})", R"({"OrderId":"A1","_id":"d2"})", R"({"OrderId":"K9","_id":"d3"})"},
     {"ABC", " A1", "K9"},
     {3, 3, 0, 0, 1, 2},
     {3, 3, 2, 0, 1, 0},
     {"ABC|0", " A1|0", "K9|0", "abc|0", "A1|0"}},
    {"an order without an order id is never inserted",
     {R"({"_id":"d1"})", R"({"OrderId":"","_id":"d2"})", R"({"OrderId":"A1"})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {3, 1, 1, 2, 0, 0},
     {"A1|0"}},
    {"bad lines are counted once and reading goes on",
     {"not json", R"({"OrderId":null,"_id":"d1"})", R"({"OrderId":"A1","Status":1.5,"_id":"d2"})",
      R"({"OrderId":"A1","_id":"d3"} x)", kNotUtf8Line, R"({"OrderId":"B2","_id":"d4"})"},
     {},
     {1, 1, 0, 5, 0, 1},
     {5, 1, 1, 0, 0, 5},
     {"B2|0"}},
    {"a deleted document that is no record is no parse error of the preview",
     {R"({"OrderId":null,"_id":"d1"})", tombstone("d1"), R"({"OrderId":"B2","_id":"d2"})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {3, 1, 1, 0, 0, 1},
     {"B2|0"}},
    {"two documents with one key: the first stays",
     {R"({"OrderId":"A1","Status":1,"_id":"d1"})", R"({"OrderId":"A1","Status":2,"_id":"d2"})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {2, 2, 1, 0, 1, 0},
     {"A1|1"}},
    {"an array line is read in declaration order", {R"(["A1"])"}, {}, {1, 1, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 0}, {"A1|0"}},
};

class LegacyPrimeRxCommands : public ::testing::TestWithParam<PrimeCase> {};

TEST_P(LegacyPrimeRxCommands, PreviewCountsWhatTheImportThenDoes) {
  const auto& c = GetParam();
  LegacyHome home;
  home.create_database();
  // The id is put between quotes as it is and must not contain one. The other columns get the
  // table's defaults, which is why these rows show status 0 afterwards.
  for (const auto& id : c.existing) home.execute("INSERT INTO prime (order_id) VALUES ('" + id + "')");
  home.write_lines(Store::PrimeRx, c.lines);

  // The preview has to come first. It writes nothing, so the import meets the same table; after
  // the import it would find its keys already there and report nothing to insert.
  const auto preview = legacy_import::preview_prime_rx_orders(home.context());
  ASSERT_TRUE(preview) << preview.error().message;
  EXPECT_TRUE(preview->found_file);
  EXPECT_EQ(preview->file_path, home.store(Store::PrimeRx).string());
  EXPECT_EQ(counts(*preview), c.preview);

  const auto result = legacy_import::migrate_prime_rx_orders(home.context());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(counts(*result), c.import);
  // However differently the two commands count lines, the number announced must be the number
  // inserted.
  EXPECT_EQ(result->inserted_rows, preview->would_insert);
  // Ordering by id puts the existing rows first and the imported ones after them in store order,
  // so the order of inserts is checked as well as their content.
  EXPECT_EQ(home.rows("SELECT order_id, status FROM prime ORDER BY id"), c.rows_after);
}

INSTANTIATE_TEST_SUITE_P(Stores, LegacyPrimeRxCommands, ::testing::ValuesIn(kPrimeCases), [](const auto& info) {
  // The case names contain blanks, commas and colons, none of which a test name may hold.
  std::string n = info.param.name;
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Same shape as the PrimeRx cases, but the key is the ticket number and the rows are read from
// computer.
struct ComputerCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> existing;  // ticket numbers already in computer
  Counts preview;
  Counts import;
  std::vector<std::string> rows_after;  // ticket_number|status
};

// A deletion line is counted differently here: the ComputerRx import adds it to
// skippedMissingFields, so three lines with one deletion give {3, 1, 1, 1, 0, 0}, while the
// PrimeRx import counts it in totalLines alone. A deletion with an empty id removes neither the
// document without an id nor the one whose id is empty. Ticket numbers are compared exactly:
// against T1, T2 and T3 only "T1" is a duplicate, while " T2", "t3" and even two blanks are
// inserted as new numbers. 4294967296 is 2^32 and must arrive without being cut to 32 bits.
const ComputerCase kComputerCases[] = {
    {"empty store", {}, {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
    {"a deleted document and its deletion line",
     {R"({"_id":"d1","TicketNumber":"T1"})", tombstone("d1"), R"({"_id":"d2","TicketNumber":"T2"})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {3, 1, 1, 1, 0, 0},
     {"T2|0"}},
    {"an empty document id is never taken for deleted",
     {tombstone(""), R"({"TicketNumber":"T1"})", R"({"_id":"","TicketNumber":"T2"})"},
     {},
     {2, 2, 0, 0, 0, 2},
     {3, 2, 2, 1, 0, 0},
     {"T1|0", "T2|0"}},
    {"updates of one document: the last one counts",
     {R"({"_id":"d1","TicketNumber":"T1","Status":0})", R"({"_id":"d1","TicketNumber":"T1","Status":2})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {2, 1, 1, 0, 0, 0},
     {"T1|2"}},
    {"ticket numbers already there and blanks that make another one",
     {R"({"_id":"d1","TicketNumber":"T1"})", R"({"_id":"d2","TicketNumber":" T2"})",
      R"({"_id":"d3","TicketNumber":"t3"})", R"({"_id":"d4","TicketNumber":"  "})"},
     {"T1", "T2", "T3"},
     {4, 4, 0, 0, 1, 3},
     {4, 4, 3, 0, 1, 0},
     {"T1|0", "T2|0", "T3|0", " T2|0", "t3|0", "  |0"}},
    {"missing ticket numbers and bad lines",
     {R"({"_id":"d1"})", R"({"_id":"d2","TicketNumber":""})", R"({"_id":"d3","TicketNumber":5})",
      R"({"_id":"d4","TicketNumber":"T4","Refrigerated":"true"})", kNotUtf8Line},
     {},
     {0, 0, 0, 3, 0, 0},
     {4, 0, 0, 2, 0, 3},
     {}},
    {"a status beyond 32 bits is kept",
     {R"({"_id":"d1","TicketNumber":"T1","Status":4294967296})"},
     {},
     {1, 1, 0, 0, 0, 1},
     {1, 1, 1, 0, 0, 0},
     {"T1|4294967296"}},
};

class LegacyComputerRxCommands : public ::testing::TestWithParam<ComputerCase> {};

TEST_P(LegacyComputerRxCommands, PreviewCountsWhatTheImportThenDoes) {
  const auto& c = GetParam();
  LegacyHome home;
  home.create_database();
  for (const auto& t : c.existing) home.execute("INSERT INTO computer (ticket_number) VALUES ('" + t + "')");
  home.write_lines(Store::ComputerRx, c.lines);

  // Run against the untouched table, so that its forecast can be compared with the import that
  // follows.
  const auto preview = legacy_import::preview_computer_rx_orders(home.context());
  ASSERT_TRUE(preview) << preview.error().message;
  EXPECT_TRUE(preview->found_file);
  EXPECT_EQ(counts(*preview), c.preview);

  const auto result = legacy_import::migrate_computer_rx_orders(home.context());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(counts(*result), c.import);
  // Holds even where both are 0, as with missing ticket numbers and bad lines, when the import
  // succeeds without writing a row.
  EXPECT_EQ(result->inserted_rows, preview->would_insert);
  EXPECT_EQ(home.rows("SELECT ticket_number, status FROM computer ORDER BY id"), c.rows_after);
}

INSTANTIATE_TEST_SUITE_P(Stores, LegacyComputerRxCommands, ::testing::ValuesIn(kComputerCases), [](const auto& info) {
  std::string n = info.param.name;
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Every column gets the stored text unchanged: no table default, no trimming, and
// the comments of each system from its own key.
TEST(LegacyOrderRows, EveryColumnTakesTheStoredValue) {
  LegacyHome home;
  home.create_database();
  // Both lines carry "comments" and "Comments" with different texts; prime must take the
  // lower-case key and computer the other one.
  home.write_lines(Store::PrimeRx, {R"({"OrderId":"A1","comments":"lower","Comments":"upper","Refrigerated":true,)"
                                    R"("DeliverySignatureRequired":true,"Notes":" n ","Status":-1,"_id":"d1",)"
                                    R"("CreatedDate":"11/14/2023","ZipServiceArea":true})"});
  home.write_lines(Store::ComputerRx, {R"({"_id":"d1","TicketNumber":"T1","comments":"lower","Comments":"upper",)"
                                       R"("CollectionSignatureRequired":true,"Status":7})"});
  ASSERT_TRUE(legacy_import::migrate_prime_rx_orders(home.context()));
  ASSERT_TRUE(legacy_import::migrate_computer_rx_orders(home.context()));

  // The helper joins columns with "|" and prints NULL as a word, so nothing between two bars means
  // an empty text was stored. Members absent from the line must arrive that way, countries
  // included.
  const std::string columns =
      "comments, refrigerated, collection_signature_required, delivery_signature_required, status, "
      "collection_location_country, delivery_location_country, created_date, tracking_number";
  EXPECT_EQ(home.rows("SELECT " + columns + ", notes FROM prime"),
            std::vector<std::string>{"lower|1|0|1|-1|||11/14/2023|| n "});
  // Status 7 is followed by four empty columns: both countries, the creation date and the tracking
  // number.
  EXPECT_EQ(home.rows("SELECT " + columns + " FROM computer"), std::vector<std::string>{"upper|0|1|0|7||||"});
}

TEST(LegacyOrderRows, ASecondImportAddsNothing) {
  LegacyHome home;
  home.create_database();
  home.write_lines(Store::PrimeRx, {R"({"OrderId":"A1","_id":"d1"})", R"({"OrderId":"B1","_id":"d2"})"});
  ASSERT_TRUE(legacy_import::migrate_prime_rx_orders(home.context()));
  const auto again = legacy_import::migrate_prime_rx_orders(home.context());
  ASSERT_TRUE(again);
  // Both lines are read and parsed again, but each key is now found in the table, so 0 are
  // inserted and 2 are skipped as duplicates.
  EXPECT_EQ(counts(*again), (Counts{2, 2, 0, 0, 2, 0}));
  EXPECT_EQ(home.rows("SELECT count(*) FROM prime"), std::vector<std::string>{"2"});
}

// CR LF line ends and a last line without one read like plain lines.
TEST(LegacyOrderRows, LineEndsOfEitherKind) {
  LegacyHome home;
  home.create_database();
  // The middle line holds only a carriage return and must pass as blank, and the last order ends
  // with the file instead of a line feed. Two lines are counted, not three, and both orders are
  // inserted.
  home.write_store(Store::PrimeRx, "{\"OrderId\":\"A1\",\"_id\":\"d1\"}\r\n\r\n{\"OrderId\":\"B1\",\"_id\":\"d2\"}");
  const auto result = legacy_import::migrate_prime_rx_orders(home.context());
  ASSERT_TRUE(result);
  EXPECT_EQ(counts(*result), (Counts{2, 2, 2, 0, 0, 0}));
}

}  // namespace
}  // namespace ve
