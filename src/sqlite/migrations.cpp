/*
 * Brings a database up to the program's list of migrations. migrate makes sure the bookkeeping
 * table exists, reads its rows and compares them with the list; a contradiction ends the run
 * before any migration is applied. What is not yet recorded then goes through apply in version
 * order, one transaction each. The bookkeeping table itself is created outside those transactions,
 * so it stays even when the first migration fails.
 */
#include "src/sqlite/migrations.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "src/text/crypto.hpp"

namespace ve::sqlite {
namespace {

struct Recorded {
  std::int64_t version;
  std::string checksum;
  bool success;
};

std::string describe(const Migration& m) {
  return "migration " + std::to_string(m.version) + " (" + std::string(m.description) + ")";
}

sqlite::Result<> create_bookkeeping(sqlite::Connection& db) {
  // This runs on every call to migrate; a table that already exists is left as it is, whatever its
  // columns.
  return db.execute("CREATE TABLE IF NOT EXISTS " + std::string(migrations_table) +
                    " (\n"
                    "  version INTEGER PRIMARY KEY,\n"
                    "  description TEXT NOT NULL,\n"
                    "  applied_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                    "  success INTEGER NOT NULL,\n"
                    "  checksum TEXT NOT NULL,\n"
                    "  duration_us INTEGER NOT NULL\n"
                    ")");
}

sqlite::Result<std::vector<Recorded>> read_recorded(sqlite::Connection& db) {
  auto stmt =
      db.prepare("SELECT version, checksum, success FROM " + std::string(migrations_table) + " ORDER BY version");
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<Recorded> rows;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return rows;
    const auto version = stmt->column(0), checksum = stmt->column(1), success = stmt->column(2);
    const auto* text = std::get_if<std::string>(&checksum);
    const auto* flag = std::get_if<std::int64_t>(&success);
    // An INTEGER PRIMARY KEY holds nothing but integers, so std::get cannot throw for the version.
    // The other columns may hold another type, as SQLite does not enforce theirs: a checksum that
    // is not text reads as empty and matches no migration, and a success flag that is not an
    // integer reads as failed.
    rows.push_back({std::get<std::int64_t>(version), text ? *text : "", flag && *flag != 0});
  }
}

// Tables other than the bookkeeping, as a copied or restored file without its
// bookkeeping would have.
sqlite::Result<bool> holds_other_tables(sqlite::Connection& db) {
  // In LIKE an underscore stands for any one character, so it is escaped to leave out only names
  // that really begin with "sqlite_". The bookkeeping table is left out by name because migrate
  // has already created it by now.
  auto stmt = db.prepare(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
      " AND name <> ?1 LIMIT 1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->bind(1, std::string(migrations_table)); !bound) return std::unexpected(bound.error());
  // The query yields at most one row, and having a row is the answer.
  return stmt->step();
}

std::optional<std::string> check_recorded(const std::vector<Recorded>& recorded,
                                          std::span<const Migration> migrations) {
  for (const auto& r : recorded) {
    // The version is looked up first because the later checks need the known migration's text and
    // description.
    auto known = std::ranges::find(migrations, r.version, &Migration::version);
    if (known == migrations.end())
      return "the database records migration " + std::to_string(r.version) +
             ", which this program does not have; it was probably opened by a newer version of the program";
    if (!r.success) return "the database records " + describe(*known) + " as failed";
    // The checksum covers the exact bytes, so even a changed space or comment in an applied
    // migration is refused here.
    if (r.checksum != migration_checksum(known->sql))
      return describe(*known) + " was applied to this database with a different SQL text (recorded checksum " +
             r.checksum + ", this program's " + migration_checksum(known->sql) + ")";
  }
  return std::nullopt;
}

// Runs one migration and writes its record in the same transaction, so neither can exist without
// the other. Each early return leaves the rollback to the Transaction's destructor. The
// migration's SQL must not hold a BEGIN or COMMIT of its own, which would break into this
// transaction.
sqlite::Result<> apply(sqlite::Connection& db, const Migration& m) {
  auto transaction = sqlite::Transaction::begin(db);
  if (!transaction) return std::unexpected(transaction.error());
  const auto started = std::chrono::steady_clock::now();
  if (auto ran = db.execute(m.sql); !ran) return ran;
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  // Success is written as a plain 1, since a failed migration is rolled back and leaves no row.
  auto record = db.prepare("INSERT INTO " + std::string(migrations_table) +
                           " (version, description, success, checksum, duration_us) VALUES (?1, ?2, 1, ?3, ?4)");
  if (!record) return std::unexpected(record.error());
  const sqlite::Value values[] = {m.version, std::string(m.description), migration_checksum(m.sql),
                                  std::int64_t{took.count()}};
  // SQLite counts parameters from 1 and the array from 0; the order of values must follow ?1 to
  // ?4.
  for (int i = 0; i < 4; ++i)
    if (auto bound = record->bind(i + 1, values[i]); !bound) return bound;
  if (auto done = record->step(); !done) return std::unexpected(done.error());
  return transaction->commit();
}

}  // namespace

std::string migration_checksum(std::string_view sql) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string digits;
  for (const char byte : text::sha256(sql)) {
    // char may be signed, and a negative byte would shift to a negative index. As unsigned, 0xab
    // gives "a" and then "b".
    const auto value = static_cast<unsigned char>(byte);
    digits += hex[value >> 4];
    digits += hex[value & 0xf];
  }
  return digits;
}

std::expected<std::vector<std::int64_t>, std::string> migrate(sqlite::Connection& db,
                                                              std::span<const Migration> migrations) {
  if (auto made = create_bookkeeping(db); !made)
    return std::unexpected("cannot keep the migration records: " + made.error().message);
  auto recorded = read_recorded(db);
  if (!recorded) return std::unexpected("cannot read the migration records: " + recorded.error().message);
  if (auto refused = check_recorded(*recorded, migrations)) return std::unexpected(*refused);

  bool untracked = false;
  // Only a database without records is examined. The answer does not stop the run; it just
  // lengthens the message if the first migration fails.
  if (recorded->empty()) {
    auto other = holds_other_tables(db);
    if (!other) return std::unexpected("cannot read the database's tables: " + other.error().message);
    untracked = *other;
  }

  std::vector<const Migration*> pending;
  // Pending means not recorded, even below the highest recorded version: with 1 and 3 recorded, a
  // listed 2 is still applied. The pointers refer into the caller's list, which must stay in place
  // during the call.
  for (const auto& m : migrations)
    if (std::ranges::find(*recorded, m.version, &Recorded::version) == recorded->end()) pending.push_back(&m);
  // The list may come in any order; sorting makes version numbers alone decide the sequence.
  std::ranges::sort(pending, {}, &Migration::version);

  std::vector<std::int64_t> applied;
  // The first failure ends the run. With 4, 5 and 6 pending and 5 failing, 4 stays committed, 6 is
  // not tried, and the caller gets the message without the list of applied versions.
  for (const Migration* m : pending) {
    if (auto done = apply(db, *m); !done) {
      std::string message = describe(*m) + " failed: " + done.error().message;
      // Nothing of this run went in, so the tables found at the start are what failed it.
      if (untracked && applied.empty())
        message +=
            ". The database file already held tables but no record of the migrations applied to it, as happens "
            "when the file was copied or restored without them; its data was not changed. Restore the file "
            "from the same installation, or move it aside to start with a new database";
      return std::unexpected(std::move(message));
    }
    applied.push_back(m->version);
  }
  return applied;
}

}  // namespace ve::sqlite
