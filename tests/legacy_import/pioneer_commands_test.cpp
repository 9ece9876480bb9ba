// The PioneerRx API shipment preview and import over small stores written by the
// test: store lines and shipments already there in, counts and rows after out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "tests/legacy_import/legacy_home.hpp"

namespace ve {
namespace {

using testing::LegacyHome;
using testing::Store;
using Counts = std::array<std::uint64_t, 6>;

// totalLines, validRows, skippedMissingFields, parseErrors, alreadyImported, wouldInsert
Counts counts(const legacy_import::LegacyImportPreview& p) {
  // The slots follow the preview's own order, which is not the order of the import overload: parse
  // errors sit in slot 3 here and in slot 5 there. A row of kCases must therefore be written with
  // the matching overload in mind.
  return {p.total_lines, p.valid_rows, p.skipped_missing_fields, p.parse_errors, p.already_imported, p.would_insert};
}
// totalLines, parsedRows, insertedRows, skippedMissingFields, skippedDuplicates, parseErrors
Counts counts(const legacy_import::LegacyImportResult& r) {
  // Slot 2 is the inserted rows here, where the preview has its skipped lines. Slot 4 is the
  // duplicates, the counterpart of the preview's already_imported.
  return {r.total_lines,        r.parsed_rows, r.inserted_rows, r.skipped_missing_fields,
          r.skipped_duplicates, r.parse_errors};
}

// A complete shipment created at the epoch; `more` adds members.
std::string shipment(const std::string& id, const std::string& shipment_id, const std::string& tracking,
                     const std::string& more = "") {
  // The arguments are pasted into the JSON unescaped, so a caller can pass an escape such as \\t
  // and have the reader decode it. `more` lands just before the closing brace and has to begin
  // with a comma.
  return R"({"_id":")" + id + R"(","trackingNumber":")" + tracking + R"(","salesTransactionId":"X-)" + id +
         R"(","salesReceipt":"R-)" + id + R"(","shipmentId":")" + shipment_id + R"(","createdAt":{"$$date":0})" + more +
         "}";
}

// One store with what both commands must report on it. The two Counts are laid out by the two
// counts() overloads, so equal numbers stand in different slots.
struct Case {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> existing;  // pharmacy_software, shipment_id
  Counts preview;
  Counts import;
  // shipment_id|tracking_number|pharmacy_reference|sales_receipt|status|date_entered|date_completed|order_id
  // of the rows this import added
  std::vector<std::string> added;
};

// In the deletion case, 3 lines give 1 valid and 1 with missing fields: the deletion line counts
// as missing fields, while the deleted s1 line adds to the total alone. The case of bad lines has
// 4 lines and 4 errors but a total of 3, so an error need not add to the total. In the trimming
// case, "  S2\t" becomes "S2" and differs from the stored " S2", "s3" differs from "S3" by case,
// and the Liberty row does not block S1, which leaves 1 duplicate and 3 inserts.
const Case kCases[] = {
    {"empty store", {}, {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
    {"a deleted shipment and its deletion line",
     {shipment("s1", "S1", "T1"), R"({"$$deleted":true,"_id":"s1"})", shipment("s2", "S2", "T2")},
     {},
     {3, 1, 1, 0, 0, 1},
     {3, 1, 1, 1, 0, 0},
     {"S2|T2|R-s2|R-s2|created|1970-01-01T00:00:00+00:00|NULL|NULL"}},
    {"the last version of a shipment is its state",
     {shipment("s1", "S1", "T1"), shipment("s1", "S1", "T2"), shipment("s1", "S1", "T3")},
     {},
     {3, 1, 0, 0, 0, 1},
     {3, 1, 1, 0, 0, 0},
     {"S1|T3|R-s1|R-s1|created|1970-01-01T00:00:00+00:00|NULL|NULL"}},
    {"two shipments with one id: the first stays",
     {shipment("s1", "S1", "T1"), shipment("s2", "S1", "T2")},
     {},
     {2, 2, 0, 0, 1, 1},
     {2, 2, 1, 0, 1, 0},
     {"S1|T1|R-s1|R-s1|created|1970-01-01T00:00:00+00:00|NULL|NULL"}},
    {"ids are trimmed in the store, compared exactly, and only against PioneerApi rows",
     {shipment("a", "S1", "T1"), shipment("b", "  S2\\t", "T2"), shipment("c", "s3", "T3"), shipment("d", "S3", "T4")},
     {{"Liberty", "S1"}, {"PioneerApi", " S2"}, {"PioneerApi", "S3"}},
     {4, 4, 0, 0, 1, 3},
     {4, 4, 3, 0, 1, 0},
     {"S1|T1|R-a|R-a|created|1970-01-01T00:00:00+00:00|NULL|NULL",
      "S2|T2|R-b|R-b|created|1970-01-01T00:00:00+00:00|NULL|NULL",
      "s3|T3|R-c|R-c|created|1970-01-01T00:00:00+00:00|NULL|NULL"}},
    {"a shipment needs tracking, sale and shipment ids; the receipt may be missing",
     {R"({"trackingNumber":"T1","salesTransactionId":null,"shipmentId":"S1"})",
      R"({"trackingNumber":"T2","salesTransactionId":" \u00a0","shipmentId":"S2"})",
      R"({"salesTransactionId":"X3","shipmentId":"S3"})", "{}",
      R"({"trackingNumber":" T4 ","salesTransactionId":"X4","shipmentId":"S4","createdAt":{"$$date":123}})"},
     {},
     {5, 1, 4, 0, 0, 1},
     {5, 1, 1, 4, 0, 0},
     {"S4|T4|||created|1970-01-01T00:00:00.123+00:00|NULL|NULL"}},
    {"bad lines are counted and reading goes on",
     {R"({"trackingNumber":"T1","salesTransactionId":"X1","shipmentId":"S1","salesReceipt":5})",
      shipment("s2", "S2", "T2") + " x", "{\"trackingNumber\":\"T\xfe\"}",
      R"({"trackingNumber":"T4","salesTransactionId":"X4","shipmentId":"S4","createdAt":"2023-11-14"})"},
     {},
     {3, 0, 0, 4, 0, 0},
     {3, 0, 0, 0, 0, 4},
     {}},
    {"a shipment the predecessor delivered enters as delivered",
     {shipment("s1", "S1", "T1", R"(,"status":"Delivered","completedAt":{"$$date":1700000000500})"),
      shipment("s2", "S2", "T2", R"(,"status":"in transit","completedAt":{"$$date":5})")},
     {},
     {2, 2, 0, 0, 0, 2},
     {2, 2, 2, 0, 0, 0},
     {"S1|T1|R-s1|R-s1|delivered|1970-01-01T00:00:00+00:00|2023-11-14T22:13:20.500+00:00|NULL",
      "S2|T2|R-s2|R-s2|created|1970-01-01T00:00:00+00:00|NULL|NULL"}},
};

class PioneerCommands : public ::testing::TestWithParam<Case> {};

// The preview runs first, on the same database as the import. If it wrote rows itself, the import
// would meet them as duplicates and the expected counts would no longer hold.
TEST_P(PioneerCommands, PreviewCountsWhatTheImportThenDoes) {
  const auto& c = GetParam();
  LegacyHome home;
  // The table has to exist before the loop below can put in the rows that are already there.
  home.create_database();
  for (const auto& [software, id] : c.existing)
    home.execute("INSERT INTO shipments (pharmacy_software, shipment_id) VALUES ('" + software + "', '" + id + "')");
  home.write_lines(Store::Pioneer, c.lines);

  const auto preview = legacy_import::preview_pioneer_orders(home.context());
  ASSERT_TRUE(preview) << preview.error().message;
  // This holds for the empty store too: a file without lines is still a found file.
  EXPECT_TRUE(preview->found_file);
  EXPECT_EQ(counts(*preview), c.preview);

  const auto result = legacy_import::migrate_pioneer_orders(home.context());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(counts(*result), c.import);
  // Compares the two commands with each other, so a row of kCases that is wrong in both columns
  // alike is not the sole link between them.
  EXPECT_EQ(result->inserted_rows, preview->would_insert);
  // The rows put in by hand come first in a new table and take ids 1 to n, so the import's rows
  // are those above n. With three existing rows the import's first row has id 4. ORDER BY id makes
  // the expected order the order of insertion.
  EXPECT_EQ(home.rows("SELECT shipment_id, tracking_number, pharmacy_reference, sales_receipt, status, date_entered, "
                      "date_completed, order_id FROM shipments WHERE id > " +
                      std::to_string(c.existing.size()) + " ORDER BY id"),
            c.added);
}

// googletest takes only letters, digits and underscores in the name of a parameter and refuses two
// equal names. "empty store" becomes empty_store, so two case names must differ in more than their
// punctuation.
INSTANTIATE_TEST_SUITE_P(Stores, PioneerCommands, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // The cast matters because isalnum is undefined for a negative char, which a byte above 127 is
  // where char is signed.
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Without a time of its own a shipment takes the time of the import, in the same form.
TEST(PioneerShipmentDates, MissingTimesAreTheImportTime) {
  LegacyHome home;
  home.create_database();
  // The first line has no createdAt at all and the second has one whose date is null; both fall
  // back to the import time. "closed" enters as delivered, so that row needs a completion time as
  // well and gets it the same way.
  home.write_lines(
      Store::Pioneer,
      {R"({"trackingNumber":"T1","salesTransactionId":"X1","shipmentId":"S1","status":"closed"})",
       R"({"trackingNumber":"T2","salesTransactionId":"X2","shipmentId":"S2","createdAt":{"$$date":null}})"});
  ASSERT_TRUE(legacy_import::migrate_pioneer_orders(home.context()));
  const auto rows = home.rows("SELECT status, date_entered, date_completed FROM shipments ORDER BY id");
  // Spelled as a bracket range because POSIX extended expressions, which the matcher uses on
  // Linux, have no \d of their own.
  const std::string d2 = "[0-9][0-9]";
  // The fraction may be missing or have 3, 6 or 9 digits, since the clock's value at the import is
  // not known here.
  const std::string stamp =
      "[0-9]{4}-" + d2 + "-" + d2 + "T" + d2 + ":" + d2 + ":" + d2 + "(\\.[0-9]{3}|\\.[0-9]{6}|\\.[0-9]{9})?\\+00:00";
  // MatchesRegex has to match the whole row. The column separator is escaped because a bare |
  // would mean "or".
  EXPECT_THAT(rows, ::testing::ElementsAre(::testing::MatchesRegex("delivered\\|" + stamp + "\\|" + stamp),
                                           ::testing::MatchesRegex("created\\|" + stamp + "\\|NULL")));
}

TEST(PioneerShipmentDates, ASecondImportCountsOnlyDuplicates) {
  LegacyHome home;
  home.create_database();
  home.write_lines(Store::Pioneer, {shipment("s1", "S1", "T1"), shipment("s2", "S2", "T2")});
  ASSERT_TRUE(legacy_import::migrate_pioneer_orders(home.context()));
  // Nothing changes between the two runs but the database, so the rows of the first import are
  // what makes both shipments duplicates.
  const auto again = legacy_import::migrate_pioneer_orders(home.context());
  ASSERT_TRUE(again);
  // Both lines still count as parsed, 2, with 0 inserted and 2 duplicates. The outer parentheses
  // keep the commas of the braces from splitting the macro's arguments.
  EXPECT_EQ(counts(*again), (Counts{2, 2, 0, 0, 2, 0}));
}

}  // namespace
}  // namespace ve
