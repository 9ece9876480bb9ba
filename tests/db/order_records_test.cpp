// Rows of the real tables decoded into the order records, and the records' JSON
// forms as the page receives them.
#include "src/db/order_records.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "src/db/order_payloads.hpp"
#include "src/db/shipment_record.hpp"
#include "tests/db/local_database_support.hpp"

namespace ve {
namespace {

using db::ComputerRecord;
using db::PrimeRecord;
using sqlite::Connection;
using sqlite::Statement;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// Hands the statement back still standing on its first row, because the decoders read the columns
// from the statement itself. A query that does not prepare, fails on its first step or finds no
// row throws with the query text, which ends the test with a readable cause instead of decoding
// nothing.
Statement first_row(Connection& c, const std::string& query) {
  auto stmt = c.prepare(query);
  if (!stmt) throw std::runtime_error(query + ": " + stmt.error().message);
  auto row = stmt->step();
  if (!row || !*row) throw std::runtime_error(query + ": no row");
  return std::move(*stmt);
}

// Takes several statements in one text, parted by semicolons; the NULL test relies on that for its
// INSERT and UPDATE.
void run(Connection& c, const std::string& sql) {
  if (auto done = c.execute(sql); !done) throw std::runtime_error(sql + ": " + done.error().message);
}

// Asks the migrated schema for the names, so the tests follow the table as it is and need no list
// of their own. SQLite gives no rows for a table it does not know, so a misspelt name comes back
// as an empty list.
Strings table_columns(Connection& c, const std::string& table) {
  auto stmt = c.prepare("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
  Strings out;
  while (stmt->step().value()) out.push_back(std::get<std::string>(stmt->column(0)));
  return out;
}

// Every column of the table in table order, with `column` read as `expr` instead.
std::string select_replacing(Connection& c, const std::string& table, const std::string& column,
                             const std::string& expr) {
  // The replacement keeps its column's name and place: with `status` and `NULL` the list reads
  // "..., NULL AS status, ...". `expr` is raw SQL, so a text value has to bring its own quotes, as
  // in `'true'`. A `column` the table does not have replaces nothing, and the stored row is read
  // unchanged.
  std::string list;
  for (const auto& name : table_columns(c, table))
    list += (list.empty() ? "" : ", ") + (name == column ? expr + " AS " + name : name);
  return "SELECT " + list + " FROM " + table;
}

// A value in every field that tells the fields apart.
template <class Record>
Record distinct_record() {
  // Texts carry their column name, so two swapped text fields cannot compare equal, and the "ü"
  // makes each one hold a character outside ASCII. Integers get -1, which a decoder that drops the
  // sign would not return.
  Record r;
  int n = 0;
  db::visit_columns(r, [&](std::string_view column, std::string_view, auto& member) {
    using T = std::remove_reference_t<decltype(member)>;
    // The choice has to be made at compile time: the lambda is instantiated for each member type,
    // and a text assigned to a bool or an integer would not compile.
    if constexpr (std::is_same_v<T, std::string>)
      member = std::string(column) + " ü" + std::to_string(n);
    else if constexpr (std::is_same_v<T, bool>)
      member = n % 2 == 0;
    else
      member = -1;
    // Counts every visited column, not only the flags. Flags alternate by this position, so two
    // that are visited next to each other get opposite values and a swap between them shows.
    ++n;
  });
  return r;
}

// Writes through the same column visitor that `distinct_record` fills from, so a column name the
// visitor has and the table lacks already fails here, when the INSERT is prepared.
template <class Record>
void insert(Connection& c, const std::string& table, const Record& record) {
  // Names, marks and values grow together in one visit, so the first name belongs to the first
  // mark and the first value. Adding to one without the others would shift the values into the
  // wrong columns.
  std::string columns, marks;
  std::vector<sqlite::Value> values;
  db::visit_columns(record, [&](std::string_view column, std::string_view, const auto& member) {
    columns += (columns.empty() ? "" : ", ") + std::string(column);
    marks += marks.empty() ? "?" : ", ?";
    using T = std::remove_cvref_t<decltype(member)>;
    // Flags and integers both widen to 64 bits without loss, so a flag is stored as the integer 0
    // or 1.
    if constexpr (std::is_same_v<T, std::string>)
      values.emplace_back(member);
    else
      values.emplace_back(std::int64_t{member});
  });
  auto stmt = c.prepare("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")");
  if (!stmt) throw std::runtime_error(stmt.error().message);
  // SQLite numbers its parameters from 1, hence `i + 1`. The ASSERT macros need a function
  // returning void, and a failure leaves only this helper, not the test that called it.
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(stmt->bind(static_cast<int>(i + 1), values[i]));
  ASSERT_TRUE(stmt->step());
}

// GoogleTest builds a new fixture for each test, so rows inserted by one test are not there for
// the next.
class OrderRecords : public ::testing::Test {
 protected:
  // Has to stay above `c_`: members are initialised in declaration order, and `c_` is opened from
  // this one. Destruction runs the other way round, so the connection goes before the database it
  // belongs to.
  testing::MigratedDatabase database_;
  Connection c_ = database_.open();
};

// The text-filled record goes out through `insert` and comes back through the decoder, so one
// comparison covers all the fields the visitor knows.
TEST_F(OrderRecords, EveryColumnOfBothTablesComesBackIntoItsOwnField) {
  const auto prime = distinct_record<PrimeRecord>();
  insert(c_, "prime", prime);
  auto decoded = db::decode_prime_record(first_row(c_, "SELECT * FROM prime"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, prime);
  // `SELECT *` brings no such column, and its absence reads as false instead of failing the row as
  // other columns do.
  EXPECT_FALSE(decoded->zip_service_area);

  const auto computer = distinct_record<ComputerRecord>();
  insert(c_, "computer", computer);
  auto computer_decoded = db::decode_computer_record(first_row(c_, "SELECT * FROM computer"));
  ASSERT_TRUE(computer_decoded) << computer_decoded.error();
  EXPECT_EQ(*computer_decoded, computer);
}

// The columns are asked for last to first. A decoder that went by position would put texts into
// the wrong fields; only looking them up by name gives the same record.
TEST_F(OrderRecords, ColumnOrderOfTheQueryDoesNotMatter) {
  insert(c_, "prime", distinct_record<PrimeRecord>());
  Strings columns = table_columns(c_, "prime");
  std::string reversed;
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) reversed += (reversed.empty() ? "" : ", ") + *it;
  auto decoded = db::decode_prime_record(first_row(c_, "SELECT " + reversed + " FROM prime"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, distinct_record<PrimeRecord>());
}

TEST_F(OrderRecords, NullColumnsGiveEmptyTextsFalseFlagsAndStatusZero) {
  // Each piece begins with ", ", so `substr(2)` below cuts the first separator. `id` is spared
  // because it is the one value the INSERT sets. The UPDATE writes NULL over whatever defaults the
  // schema filled in, which an INSERT of the id alone would leave standing.
  std::string nulls;
  for (const auto& name : table_columns(c_, "prime"))
    if (name != "id") nulls += ", " + name + " = NULL";
  run(c_, "INSERT INTO prime (id) VALUES (1); UPDATE prime SET " + nulls.substr(2));
  auto decoded = db::decode_prime_record(first_row(c_, "SELECT * FROM prime"));
  ASSERT_TRUE(decoded) << decoded.error();
  // The stored row has id 1 and still equals a default record, so the row's id is not part of what
  // is compared.
  EXPECT_EQ(*decoded, PrimeRecord{});
}

// One column of a stored prime row read as another value.
struct ValueCase {
  // `expr` is SQL text that goes into the query as it stands, and `holds` judges the decoded
  // record, so a case needs to look only at the field it changed.
  std::string column, expr;
  std::function<bool(const PrimeRecord&)> holds;
};

TEST_F(OrderRecords, AcceptedValuesPerKindOfField) {
  insert(c_, "prime", distinct_record<PrimeRecord>());
  // Flags take the integers 0, 1 and 7, where 7 counts as true, and the lower-case texts 'true'
  // and 'false'. The status reaches the largest signed 32-bit number, 2147483647, and NULL reads
  // as 0.
  const ValueCase cases[] = {
      {"refrigerated", "1", [](const PrimeRecord& r) { return r.refrigerated; }},
      {"refrigerated", "7", [](const PrimeRecord& r) { return r.refrigerated; }},
      {"refrigerated", "0", [](const PrimeRecord& r) { return !r.refrigerated; }},
      // What the page's SQL service stores for its booleans.
      {"refrigerated", "'true'", [](const PrimeRecord& r) { return r.refrigerated; }},
      {"delivery_signature_required", "'false'", [](const PrimeRecord& r) { return !r.delivery_signature_required; }},
      {"status", "-1", [](const PrimeRecord& r) { return r.status == -1; }},
      {"status", "2147483647", [](const PrimeRecord& r) { return r.status == 2147483647; }},
      {"status", "NULL", [](const PrimeRecord& r) { return r.status == 0; }},
      {"notes", "''", [](const PrimeRecord& r) { return r.notes.empty(); }},
  };
  // The replacement happens in the SELECT, so the one stored row stays as it was and no case
  // depends on the one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column + " = " + c.expr);
    auto decoded = db::decode_prime_record(first_row(c_, select_replacing(c_, "prime", c.column, c.expr)));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(c.holds(*decoded));
  }
}

TEST_F(OrderRecords, AValueOfTheWrongKindFailsTheRowNamingItsColumn) {
  insert(c_, "prime", distinct_record<PrimeRecord>());
  // Nothing is converted to fit. 4294967296 is 2 to the 32nd and would be 0 if cut to 32 bits;
  // -2147483649 lies one below the smallest signed 32-bit number. 'TRUE' fails because the flag
  // texts are case-sensitive, and X'6869' because it is a blob, although its bytes spell "hi". The
  // byte FF cast to TEXT has the right type but is not valid UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"refrigerated", "'yes'"},  {"refrigerated", "'TRUE'"},
      {"refrigerated", "1.0"},    {"collection_signature_required", "X'01'"},
      {"status", "4294967296"},   {"status", "-2147483649"},
      {"status", "'1'"},          {"description", "42"},
      {"description", "X'6869'"}, {"delivery_location_city", "CAST(X'FF' AS TEXT)"},
  };
  for (const auto& [column, expr] : cases) {
    SCOPED_TRACE(column + " = " + expr);
    auto decoded = db::decode_prime_record(first_row(c_, select_replacing(c_, "prime", column, expr)));
    ASSERT_FALSE(decoded);
    // The backquotes belong to the match: without them a name that is part of a longer column name
    // would pass too.
    EXPECT_THAT(decoded.error(), HasSubstr("`" + column + "`"));
  }
}

// A missing column is an error, whereas a column that is present but NULL reads as empty. That way
// a query that forgot a column cannot pass for a row without data.
TEST_F(OrderRecords, AColumnTheQueryLeftOutFailsTheRowNamingIt) {
  insert(c_, "computer", distinct_record<ComputerRecord>());
  std::string all_but;
  for (const auto& name : table_columns(c_, "computer"))
    if (name != "delivery_date") all_but += (all_but.empty() ? "" : ", ") + name;
  auto decoded = db::decode_computer_record(first_row(c_, "SELECT " + all_but + " FROM computer"));
  ASSERT_FALSE(decoded);
  EXPECT_THAT(decoded.error(), HasSubstr("`delivery_date`"));
}

TEST_F(OrderRecords, ZipServiceAreaComesOnlyFromAQueryThatHasIt) {
  insert(c_, "prime", distinct_record<PrimeRecord>());
  // `zip` is compared only when `decodes` is true; a failing case just fills it with false.
  struct Case {
    std::string query;
    bool decodes, zip;
  };
  const Case cases[] = {
      {"SELECT *, 1 AS zip_service_area FROM prime", true, true},
      {"SELECT *, NULL AS zip_service_area FROM prime", true, false},
      {"SELECT *, 'x' AS zip_service_area FROM prime", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto decoded = db::decode_prime_record(first_row(c_, c.query));
    // An ASSERT, because the lines after it choose between the value and the error by what the
    // decoder returned. A mismatch ends the test here.
    ASSERT_EQ(decoded.has_value(), c.decodes);
    if (decoded)
      EXPECT_EQ(decoded->zip_service_area, c.zip);
    else
      EXPECT_THAT(decoded.error(), HasSubstr("`zip_service_area`"));
  }
}

// `Json` is the ordered variant and keeps keys as they were inserted. With the plain
// `nlohmann::json` they would come out sorted, and the comparisons below could no longer check the
// order.
Strings keys_of(const Json& j) {
  Strings keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  return keys;
}

// The thirteen endings are used twice, after "collectionLocation" and after "deliveryLocation".
const Strings kLocationKeys = {"ContactName", "CompanyName", "AddressLine1",     "AddressLine2", "City",
                               "State",       "PostalCode",  "Country",          "Comments",     "Email",
                               "Phone",       "Category",    "LatitudeLongitude"};

// Nine keys at the head, 13 for each of the two locations and seven after them make 42, the size
// of the computer record. The prime record's tail of two brings it to 44.
Strings expected_keys(const std::string& first, const Strings& tail) {
  Strings keys{first,          "description", "rxList",       "comments",     "referenceNumber",
               "priceSetText", "priceSetId",  "refrigerated", "declaredValue"};
  for (const auto& k : kLocationKeys) keys.push_back("collectionLocation" + k);
  for (const auto& k : kLocationKeys) keys.push_back("deliveryLocation" + k);
  for (const auto& k : {"collectionSignatureRequired", "deliverySignatureRequired", "suppressUserNotification",
                        "trackingNumber", "status", "createdDate", "deliveryDate"})
    keys.push_back(k);
  keys.insert(keys.end(), tail.begin(), tail.end());
  return keys;
}

TEST(OrderRecordJson, EveryKeyInTableOrderWithItsJsonType) {
  const Json prime = PrimeRecord{};
  EXPECT_EQ(keys_of(prime), expected_keys("orderId", {"notes", "zipServiceArea"}));
  const Json computer = ComputerRecord{};
  EXPECT_EQ(keys_of(computer), expected_keys("ticketNumber", {}));
  EXPECT_EQ(prime.size(), 44u);
  EXPECT_EQ(computer.size(), 42u);
  // Walks a default record, so each text has to be "" and not null. `suppressUserNotification`
  // sounds like a flag but is expected as a text, which is why it is missing from the list of
  // flags.
  for (const auto& [key, value] : prime.items()) {
    SCOPED_TRACE(key);
    const bool flag = key == "refrigerated" || key == "collectionSignatureRequired" ||
                      key == "deliverySignatureRequired" || key == "zipServiceArea";
    if (flag)
      EXPECT_TRUE(value.is_boolean());
    else if (key == "status")
      EXPECT_TRUE(value.is_number_integer());
    else
      EXPECT_EQ(value, "");
  }
}

// Sets one field of a pair and checks its twin as well: the delivery postal code must not turn up
// under the collection key, nor one signature flag under the other.
TEST(OrderRecordJson, ValuesLandUnderTheirOwnKeys) {
  PrimeRecord r;
  r.order_id = "RX-1";
  r.delivery_location.postal_code = "10001";
  r.collection_location.latitude_longitude = "1,2";
  r.delivery_signature_required = true;
  r.status = -1;
  r.zip_service_area = true;
  const Json j = r;
  EXPECT_EQ(j["orderId"], "RX-1");
  EXPECT_EQ(j["deliveryLocationPostalCode"], "10001");
  EXPECT_EQ(j["collectionLocationLatitudeLongitude"], "1,2");
  EXPECT_EQ(j["collectionLocationPostalCode"], "");
  EXPECT_EQ(j["deliverySignatureRequired"], true);
  EXPECT_EQ(j["collectionSignatureRequired"], false);
  EXPECT_EQ(j["status"], -1);
  EXPECT_EQ(j["zipServiceArea"], true);
}

TEST(OrderPayloads, JsonForms) {
  // An empty list has to appear as `[]`; the key is neither dropped nor set to null.
  EXPECT_EQ(Json(db::OrderIdsPayload{}).dump(), R"({"orderIds":[]})");
  EXPECT_EQ(Json(db::OrderIdsPayload{{"A1", "B2"}}).dump(), R"({"orderIds":["A1","B2"]})");
  EXPECT_EQ(Json(db::DeliveredOrdersPayload<PrimeRecord>{}).dump(), R"({"orders":[]})");

  ComputerRecord first, second;
  first.ticket_number = "T1";
  second.ticket_number = "T2";
  const Json delivered = db::DeliveredOrdersPayload<ComputerRecord>{{first, second}};
  // These two ASSERTs guard the lookups below: `delivered` is const, and reading a missing key or
  // index from a const JSON value is undefined behaviour.
  ASSERT_EQ(keys_of(delivered), Strings{"orders"});
  ASSERT_EQ(delivered["orders"].size(), 2u);
  EXPECT_EQ(delivered["orders"][1], Json(second));
  EXPECT_EQ(delivered["orders"][0]["ticketNumber"], "T1");
}

// Shipments differ from the order records in how they read NULL: there it becomes an empty text,
// here it stays apart from one as an absent value.
TEST_F(OrderRecords, ShipmentRowsKeepNullAsAbsent) {
  run(c_, "INSERT INTO shipments (tracking_number, pharmacy_software) VALUES ('TRK1', 'PioneerApi')");
  auto decoded = db::decode_shipment_record(first_row(c_, "SELECT * FROM shipments"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->id, 1);
  EXPECT_EQ(decoded->tracking_number, "TRK1");
  EXPECT_EQ(decoded->pharmacy_software, "PioneerApi");
  EXPECT_EQ(decoded->order_id, std::nullopt);
  EXPECT_EQ(decoded->sale_transaction_id, std::nullopt);
  EXPECT_EQ(decoded->status, "created");
  // The INSERT names neither the status nor the date, so both come from the table. The date
  // changes with each run, so only its length of 19 characters is compared.
  EXPECT_EQ(decoded->date_entered.size(), std::string("YYYY-MM-DD HH:MM:SS").size());

  // An empty text is a value of its own: `order_id` turns from absent into "" and must not fall
  // back to absent.
  run(c_, "UPDATE shipments SET order_id = '', shipment_id = 'S9'");
  decoded = db::decode_shipment_record(first_row(c_, "SELECT * FROM shipments"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->order_id, "");
  EXPECT_EQ(decoded->shipment_id, "S9");

  // Even a column that may be NULL has to be in the query.
  auto partial = db::decode_shipment_record(first_row(c_, "SELECT id, order_id, status FROM shipments"));
  ASSERT_FALSE(partial);
  EXPECT_THAT(partial.error(), HasSubstr("`pharmacy_software`"));
  // The text '1' is not taken for the integer 1.
  auto wrong = db::decode_shipment_record(first_row(c_, select_replacing(c_, "shipments", "id", "'1'")));
  ASSERT_FALSE(wrong);
  EXPECT_THAT(wrong.error(), HasSubstr("`id`"));
}

}  // namespace
}  // namespace ve
