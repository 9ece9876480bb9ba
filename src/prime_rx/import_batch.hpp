// The database side of one PrimeRx import run: every row written inside one
// transaction, a row the database refuses undone alone, with the statements
// prepared once for the whole run. Nothing is
// kept until commit() succeeds, so import.csv is rewritten only after that.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "src/db/order_records.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

class ImportBatch {
 public:
  // Takes the write lock (waiting as long as any other writer would).
  static sqlite::Result<ImportBatch> begin(sqlite::Connection& database);

  // The new row's rowid, or nothing when a row of that order_id is there already
  // (taken in by an earlier run, or earlier in this file).
  sqlite::Result<std::optional<std::int64_t>> insert(const db::PrimeRecord& record);
  // False once SQLite has rolled the whole transaction back itself (a full disk,
  // an I/O error): nothing inserted so far will be kept.
  bool open() const;
  sqlite::Result<> commit();

 private:
  ImportBatch(sqlite::Connection& database, sqlite::Transaction transaction)
      : database_(&database), transaction_(std::move(transaction)) {}

  sqlite::Connection* database_;
  sqlite::Transaction transaction_;
  std::optional<sqlite::Statement> insert_;
};

}  // namespace ve::prime_rx
