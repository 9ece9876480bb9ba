/*
 * Runs sqlite::migrate on temporary files with the program's own migration list and with a small
 * made-up one, then inspects the result through SQL. The small helpers read the schema and the
 * _migrations table back as lists of strings or versions, so most checks are plain comparisons.
 * The tests cover the exact migration texts, fresh and partly migrated databases, tampered or lost
 * records, rollback after a failure, and the constraints and defaults of the final schema.
 */
#include "src/sqlite/migrations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "src/db/local_migrations.hpp"
#include "tests/support/files.hpp"

namespace ve {
namespace {

using sqlite::Access;
using sqlite::Connection;
using Strings = std::vector<std::string>;
using Versions = std::vector<std::int64_t>;

// Always the same file name, so a second call with the same folder reopens the same database.
// Errors are thrown because ASSERT macros need a void function.
Connection open_db(const testing::TempFolder& dir) {
  auto c = Connection::open(dir.path() / "orders.db", Access::ReadWriteCreate);
  if (!c) throw std::runtime_error(c.error().message);
  return std::move(*c);
}

// The first text column of every row the query gives.
Strings texts(Connection& c, const std::string& query) {
  // std::get throws if the column does not hold a string, so queries for numbers cast them to TEXT
  // or join them with ||.
  auto stmt = c.prepare(query);
  if (!stmt) throw std::runtime_error(stmt.error().message);
  Strings out;
  while (stmt->step().value()) out.push_back(std::get<std::string>(stmt->column(0)));
  return out;
}

// Leaves out SQLite's internal objects, such as the automatic indexes behind UNIQUE columns, and
// the migration record table, so only what the migrations declare is listed.
Strings objects(Connection& c, const char* type) {
  return texts(c, std::string("SELECT name FROM sqlite_master WHERE type = '") + type +
                      "' AND name NOT LIKE 'sqlite_%' AND name <> '_migrations' ORDER BY name");
}

// cid is the column's position, so the order is that of the table, with columns from ALTER TABLE
// at the end.
Strings columns(Connection& c, const std::string& table) {
  return texts(c, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

Versions recorded(Connection& c) {
  Versions out;
  // The version goes through text and back because texts() reads only strings.
  for (const auto& v : texts(c, "SELECT CAST(version AS TEXT) FROM _migrations ORDER BY version"))
    out.push_back(std::stoll(v));
  return out;
}

// The first n migrations, used to build a database as it stood at an earlier version. n must not
// exceed the length of the list.
std::span<const sqlite::Migration> first(std::size_t n) { return db::local_database_migrations().first(n); }

// Pins each text to the byte. The checksum is computed from the text and stored in the database,
// so even a changed line ending would make migrate refuse databases that already have that
// migration.
TEST(LocalMigrations, TextsAreTheReleasedBytes) {
  struct Expected {
    std::int64_t version;
    const char* description;
    std::size_t bytes;
    const char* sha256;
  };
  const Expected expected[] = {
      {1, "create the shipments table", 702, "022b5586d000e9460c8297f27c867d680fa104407e26a85c57f2048b48895e89"},
      {2, "add the sale_transaction_id column to the shipments table", 59,
       "bbfdc04525a41e78c7d54bdd2ad2a92697b072b8ea88fd4240239c37f47bec6d"},
      {3, "add the shipment_id column to the shipments table", 50,
       "cb93d4f698523548a03ca92f3d98a772a994ee8d0a1ddfd4df30bbd49c6b6958"},
      {4, "add a table for the prime rx orders", 1871,
       "6b32bb650c58def164051d75e3cd071179613094a104702ffd8eda53c7f01731"},
      {5, "add a table for the computer rx orders", 2060,
       "cd20894b52d3eccc950467ddca73e1f560179bb865fc5198c07ac1995791c292"},
      {6, "add a table for the courier orders sent but not answered", 372,
       "d13a4ea4912717414749834cfd557eb1595964133685b6b2510b6f15b9f759a5"},
      {7, "add a table for the prime rx export lines being written", 163,
       "c8f75dfe955cc023f2270d73b83409a49eef23434f7847d8cd82630926ff9dec"},
  };
  const auto list = db::local_database_migrations();
  // Must stop the test here, since the loop uses the same index for both lists.
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& m = list[i];
    EXPECT_EQ(m.version, expected[i].version);
    EXPECT_EQ(m.description, expected[i].description);
    EXPECT_EQ(m.sql.size(), expected[i].bytes) << "version " << m.version;
    EXPECT_EQ(sqlite::migration_checksum(m.sql), expected[i].sha256) << "version " << m.version;
    const auto lf = std::ranges::count(m.sql, '\n'), cr = std::ranges::count(m.sql, '\r');
    EXPECT_EQ(lf, cr) << "every line of version " << m.version << " ends with CRLF";
    // Equal counts also hold when there are no line breaks at all, so at least one CRLF is
    // required as well.
    EXPECT_EQ(m.sql.find("\r\n") != std::string_view::npos, true);
  }
  // list[i] holds version i + 1. The endings differ from text to text, and version 3 even lacks
  // its final semicolon; making them uniform would change the checksums.
  EXPECT_TRUE(list[0].sql.ends_with(");\r\n")) << "1 ends with a line break";
  EXPECT_TRUE(list[1].sql.ends_with("TEXT;") && list[2].sql.ends_with("TEXT"));
  EXPECT_TRUE(list[3].sql.ends_with("(tracking_number);")) << "4 ends right after its last ';'";
  EXPECT_TRUE(list[4].sql.ends_with("(tracking_number);\r\n"));
  EXPECT_TRUE(list[5].sql.ends_with("(order_ref);\r\n"));
  EXPECT_TRUE(list[6].sql.ends_with(");\r\n"));
}

TEST(LocalMigrations, AFreshFileGetsEveryTableIndexAndRecord) {
  testing::TempFolder dir;
  auto c = open_db(dir);
  auto applied = sqlite::migrate(c, db::local_database_migrations());
  ASSERT_TRUE(applied) << applied.error();
  // migrate returns the versions that this call applied, in the order it applied them.
  EXPECT_EQ(*applied, (Versions{1, 2, 3, 4, 5, 6, 7}));

  EXPECT_EQ(objects(c, "table"), (Strings{"computer", "courier_attempts", "prime", "prime_exports", "shipments"}));
  EXPECT_EQ(objects(c, "index"),
            (Strings{"idx_computer_status", "idx_computer_ticket_number", "idx_computer_tracking_number",
                     "idx_courier_attempts_order_ref", "idx_prime_order_id", "idx_prime_status",
                     "idx_prime_tracking_number", "idx_shipments_date_completed", "idx_shipments_date_entered",
                     "idx_shipments_pharmacy_software", "idx_shipments_status", "idx_shipments_tracking_number"}));
  EXPECT_EQ(columns(c, "shipments"),
            (Strings{"id", "order_id", "pharmacy_software", "tracking_number", "pharmacy_reference", "sales_receipt",
                     "status", "date_entered", "date_completed", "sale_transaction_id", "shipment_id"}));
  const auto prime = columns(c, "prime"), computer = columns(c, "computer");
  // Wide tables are checked by column count and a few positions. Indexes start at 0, so a column
  // added, dropped or moved earlier in the table would shift these names.
  EXPECT_EQ(prime.size(), 44u);
  EXPECT_EQ(computer.size(), 43u);
  EXPECT_EQ(prime[11], "collection_location_company_name");
  EXPECT_EQ(prime[35], "delivery_location_latitude_longitude");
  EXPECT_EQ(prime.back(), "notes");
  EXPECT_EQ(computer[1], "ticket_number");
  EXPECT_EQ(computer.back(), "delivery_date");
  EXPECT_EQ(columns(c, "courier_attempts"), (Strings{"id", "pharmacy_software", "order_ref", "customer", "request_body",
                                                     "started_at", "courier_order_id"}));
  EXPECT_EQ(columns(c, "prime_exports"), (Strings{"order_id", "delivery_date", "file", "line"}));
  for (const char* table : {"shipments", "prime", "computer", "courier_attempts", "prime_exports"})
    EXPECT_EQ(texts(c, std::string("SELECT CAST(count(*) AS TEXT) FROM ") + table), Strings{"0"}) << table;

  EXPECT_EQ(recorded(c), (Versions{1, 2, 3, 4, 5, 6, 7}));
  Strings descriptions, checksums;
  for (const auto& m : db::local_database_migrations()) {
    descriptions.emplace_back(m.description);
    checksums.push_back(sqlite::migration_checksum(m.sql));
  }
  // Rows are read in version order and compared with the list in its own order, so this also
  // relies on the list being sorted by version.
  EXPECT_EQ(texts(c, "SELECT description FROM _migrations ORDER BY version"), descriptions);
  EXPECT_EQ(texts(c, "SELECT checksum FROM _migrations ORDER BY version"), checksums);
  // Seven records with success = 1 add up to 7; a single failed one would lower the sum.
  EXPECT_EQ(texts(c, "SELECT CAST(sum(success) AS TEXT) FROM _migrations"), Strings{"7"});
  // Counts the bad rows, so 0 means that each record has a time and a duration that is not
  // negative.
  EXPECT_EQ(texts(c, "SELECT CAST(count(*) AS TEXT) FROM _migrations WHERE applied_at IS NULL OR duration_us < 0"),
            Strings{"0"});
}

TEST(LocalMigrations, ASecondOpenAppliesNothing) {
  testing::TempFolder dir;
  {
    // The inner scope ends this connection before the file is opened again, so the second run sees
    // only what was stored on disk.
    auto c = open_db(dir);
    ASSERT_TRUE(sqlite::migrate(c, db::local_database_migrations()));
  }
  auto c = open_db(dir);
  // Joins time and checksum per row, so a record that was rewritten with another value would show
  // up in the later comparison.
  const auto before = texts(c, "SELECT applied_at || checksum FROM _migrations ORDER BY version");
  auto again = sqlite::migrate(c, db::local_database_migrations());
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(texts(c, "SELECT applied_at || checksum FROM _migrations ORDER BY version"), before);
}

TEST(LocalMigrations, ADatabaseAtVersionThreeGetsTheRestAndKeepsItsShipments) {
  testing::TempFolder dir;
  auto c = open_db(dir);
  // Stops at version 3, the first version with both added shipment columns, so the row below can
  // fill shipment_id before the rest is applied.
  ASSERT_EQ(sqlite::migrate(c, first(3)), (Versions{1, 2, 3}));
  c.execute("INSERT INTO shipments (order_id, tracking_number, shipment_id) VALUES ('A-1', 'T-1', 'S-1')").value();

  auto applied = sqlite::migrate(c, db::local_database_migrations());
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(*applied, (Versions{4, 5, 6, 7}));
  // 'A-1', 'T-1', 'S-1' and the default status 'created' joined together. In SQLite a NULL in any
  // part would make the whole result NULL, so this also shows that no value was lost.
  EXPECT_EQ(texts(c, "SELECT order_id || tracking_number || shipment_id || status FROM shipments"),
            Strings{"A-1T-1S-1created"});
  EXPECT_EQ(recorded(c), (Versions{1, 2, 3, 4, 5, 6, 7}));
}

TEST(LocalMigrations, ADatabaseAtVersionFiveGetsTheAttemptsTableAndKeepsItsOrders) {
  testing::TempFolder dir;
  auto c = open_db(dir);
  ASSERT_EQ(sqlite::migrate(c, first(5)), (Versions{1, 2, 3, 4, 5}));
  c.execute("INSERT INTO prime (order_id, status, tracking_number) VALUES ('P-1', 1, 'T-1')").value();

  auto applied = sqlite::migrate(c, db::local_database_migrations());
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(*applied, (Versions{6, 7}));
  // 'P-1', then status 1, then 'T-1' gives "P-11T-1".
  EXPECT_EQ(texts(c, "SELECT order_id || status || tracking_number FROM prime"), Strings{"P-11T-1"});
  EXPECT_EQ(texts(c, "SELECT CAST(count(*) AS TEXT) FROM courier_attempts"), Strings{"0"});
}

TEST(LocalMigrations, ARecordThatDoesNotMatchThisProgramStopsBeforeAnyChange) {
  struct Case {
    const char* name;
    const char* tamper;
    const char* error_part;
  };
  // The first case overwrites the first two checksum characters, so version 2's "bbfd..." becomes
  // "abfd..." with its length unchanged. The second adds version 8 where the program's list ends
  // at 7. The third marks an applied migration as failed.
  const Case cases[] = {
      {"changed text", "UPDATE _migrations SET checksum = 'ab' || substr(checksum, 3) WHERE version = 2",
       "migration 2 (add the sale_transaction_id column to the shipments table) was applied to this database with a "
       "different SQL text"},
      {"newer program's version",
       "INSERT INTO _migrations (version, description, success, checksum, duration_us) VALUES (8, 'x', 1, 'c', 0)",
       "the database records migration 8, which this program does not have"},
      {"failed record", "UPDATE _migrations SET success = 0 WHERE version = 3",
       "the database records migration 3 (add the shipment_id column to the shipments table) as failed"},
  };
  for (const auto& tc : cases) {
    testing::TempFolder dir;
    auto c = open_db(dir);
    ASSERT_TRUE(sqlite::migrate(c, first(3)));
    c.execute(tc.tamper).value();
    // The full list is offered while 4 to 7 are still pending, so a check made too late would
    // leave new tables behind.
    auto refused = sqlite::migrate(c, db::local_database_migrations());
    ASSERT_FALSE(refused) << tc.name;
    EXPECT_NE(refused.error().find(tc.error_part), std::string::npos) << tc.name << ": " << refused.error();
    // Only version 1's table may exist; prime, for example, would mean that migration 4 had run
    // before the refusal.
    EXPECT_TRUE(objects(c, "table") == (Strings{"shipments"})) << tc.name << ": nothing applied";
  }
}

TEST(LocalMigrations, TablesWithoutTheirRecordsAreExplainedNotJustFailed) {
  testing::TempFolder dir;
  auto c = open_db(dir);
  ASSERT_TRUE(sqlite::migrate(c, db::local_database_migrations()));
  // With the record table gone, migrate takes the file for a new one and starts again at version
  // 1, although the tables and the order in prime are still there.
  c.execute("INSERT INTO prime (order_id) VALUES ('P-1'); DROP TABLE _migrations").value();

  auto refused = sqlite::migrate(c, db::local_database_migrations());
  ASSERT_FALSE(refused);
  const std::string& e = refused.error();
  // The failure names an index and not the table, so migration 1 gets past creating shipments and
  // stops at its first index. The advice follows SQLite's message in the same string.
  EXPECT_TRUE(
      e.starts_with("migration 1 (create the shipments table) failed: index "
                    "idx_shipments_pharmacy_software already exists. "))
      << e;
  EXPECT_NE(e.find("already held tables but no record of the migrations applied to it"), std::string::npos) << e;
  EXPECT_NE(e.find("copied or restored"), std::string::npos) << e;
  // The failed attempt must leave existing orders alone. The record table exists again but is
  // empty, as nothing was applied.
  EXPECT_EQ(texts(c, "SELECT order_id FROM prime"), Strings{"P-1"});
  EXPECT_TRUE(recorded(c).empty());

  // The same file stays refused with the same explanation at the next start.
  auto again = sqlite::migrate(c, db::local_database_migrations());
  // The first refusal left no record behind, so the second start meets the same state and must
  // give the identical text.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), e);
}

TEST(Migrations, AFailingMigrationIsRolledBackAndNamedWithSqlitesMessage) {
  // Listed as 2, 1, 3 to show that migrate goes by version and not by position. Migration 2
  // creates b before its second statement fails, so b shows whether the rollback covers the whole
  // migration.
  const sqlite::Migration list[] = {
      {2, "second", "CREATE TABLE b (x); INSERT INTO missing VALUES (1)"},
      {1, "first", "CREATE TABLE a (x)"},
      {3, "third", "CREATE TABLE c (x)"},
  };
  testing::TempFolder dir;
  auto c = open_db(dir);
  auto failed = sqlite::migrate(c, list);
  ASSERT_FALSE(failed);
  // Compared in full: a plain failure must not carry the added explanation about tables without
  // records.
  EXPECT_EQ(failed.error(), "migration 2 (second) failed: no such table: missing");
  EXPECT_EQ(objects(c, "table"), Strings{"a"}) << "1 kept, 2 rolled back, 3 never tried";
  EXPECT_EQ(recorded(c), Versions{1});
  // A transaction left open would hold its lock and block the connection's next BEGIN.
  EXPECT_FALSE(c.in_transaction());
}

TEST(LocalSchema, ConstraintsAndDefaultsHold) {
  testing::TempFolder dir;
  auto c = open_db(dir);
  ASSERT_TRUE(sqlite::migrate(c, db::local_database_migrations()));
  // These two rows set only their key. They cause the UNIQUE conflicts below, and the end of the
  // test reads their defaults.
  c.execute("INSERT INTO prime (order_id) VALUES ('P-1'); INSERT INTO computer (ticket_number) VALUES ('C-1')").value();

  struct Case {
    const char* statement;
    const char* error;  // null: accepted
  };
  // The two order tables differ on purpose of the check: computer limits its flags to 0 and 1 and
  // refuses NULL, while prime takes 2, NULL or 'true'. UNIQUE still allows repeated NULL keys,
  // because SQLite treats NULLs as distinct. An explicit NULL does not fall back to the default,
  // so shipments.status refuses it. The key C-2 can be reused because each insert with it is
  // rejected.
  const Case cases[] = {
      {"INSERT INTO computer (ticket_number, refrigerated) VALUES ('C-2', 2)",
       "CHECK constraint failed: refrigerated IN (0, 1)"},
      {"INSERT INTO computer (ticket_number, collection_signature_required) VALUES ('C-2', 2)",
       "CHECK constraint failed: collection_signature_required IN (0, 1)"},
      {"INSERT INTO computer (ticket_number, delivery_signature_required) VALUES ('C-2', -1)",
       "CHECK constraint failed: delivery_signature_required IN (0, 1)"},
      {"INSERT INTO computer (ticket_number, refrigerated) VALUES ('C-2', NULL)",
       "NOT NULL constraint failed: computer.refrigerated"},
      {"INSERT INTO computer (ticket_number, delivery_signature_required) VALUES ('C-2', NULL)",
       "NOT NULL constraint failed: computer.delivery_signature_required"},
      {"INSERT INTO computer (ticket_number) VALUES ('C-1')", "UNIQUE constraint failed: computer.ticket_number"},
      {"INSERT INTO prime (order_id) VALUES ('P-1')", "UNIQUE constraint failed: prime.order_id"},
      {"INSERT INTO prime (order_id, refrigerated, collection_signature_required) VALUES ('P-2', 2, NULL)", nullptr},
      {"INSERT INTO prime (order_id, delivery_signature_required) VALUES ('P-3', 'true')", nullptr},
      {"INSERT INTO prime (order_id) VALUES (NULL), (NULL)", nullptr},
      {"INSERT INTO computer (ticket_number) VALUES (NULL), (NULL)", nullptr},
      {"INSERT INTO shipments (order_id, status) VALUES ('S-1', NULL)", "NOT NULL constraint failed: shipments.status"},
  };
  for (const auto& [statement, error] : cases) {
    auto done = c.execute(statement);
    if (!error) {
      // The streamed text is evaluated only when the check fails, so done.error() is not read
      // after a success.
      EXPECT_TRUE(done) << statement << ": " << done.error().message;
    } else {
      ASSERT_FALSE(done) << statement;
      EXPECT_EQ(done.error().message, error) << statement;
    }
  }

  c.execute("INSERT INTO shipments (order_id) VALUES ('S-2')").value();
  const auto row = texts(c, "SELECT status || '|' || date_entered FROM shipments WHERE order_id = 'S-2'")[0];
  // Fixes the default's text form: date, one blank, time in whole seconds, with no zone or
  // fraction.
  EXPECT_TRUE(std::regex_match(row, std::regex(R"(created\|\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << row;
  // '%s' turns both times into seconds, and a gap of up to 5 allows for a slow run. A default in
  // local time would be off by the zone's offset.
  EXPECT_EQ(texts(c,
                  "SELECT CAST(abs(strftime('%s', date_entered) - strftime('%s', 'now')) <= 5 AS TEXT)"
                  " FROM shipments WHERE order_id = 'S-2'"),
            Strings{"1"})
      << "the current UTC time";

  for (const char* table : {"prime", "computer"}) {
    const std::string key = std::string(table) == "prime" ? "order_id = 'P-1'" : "ticket_number = 'C-1'";
    // Two countries, three flags and the status, all left to their defaults: USA, USA, 0, 0, 0, 0.
    // A NULL default would turn the joined value into NULL.
    EXPECT_EQ(texts(c, std::string("SELECT collection_location_country || delivery_location_country || ") +
                           "refrigerated || collection_signature_required || delivery_signature_required || status" +
                           " FROM " + table + " WHERE " + key),
              Strings{"USAUSA0000"})
        << table;
  }
}

}  // namespace
}  // namespace ve
