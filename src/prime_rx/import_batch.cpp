#include "src/prime_rx/import_batch.hpp"

#include <type_traits>

namespace ve::prime_rx {
namespace {

const std::string& insert_statement() {
  static const std::string sql = [] {
    std::string columns, parameters;
    const db::PrimeRecord blank;
    visit_columns(blank, [&](std::string_view column, std::string_view, const auto&) {
      if (!columns.empty()) {
        columns += ", ";
        parameters += ", ";
      }
      columns += column;
      parameters += "?";
    });
    // The insertion's own check of the unique order_id finds a row taken in before, so
    // no lookup of its own is needed; any other refusal still fails the row.
    return "INSERT INTO prime (" + columns + ") VALUES (" + parameters + ") ON CONFLICT(order_id) DO NOTHING";
  }();
  return sql;
}

// Prepared at its first use; every use resets it when done, so it is ready as it is.
sqlite::Result<sqlite::Statement*> ready(sqlite::Connection& database, std::optional<sqlite::Statement>& statement,
                                         std::string_view sql) {
  if (!statement) {
    auto prepared = database.prepare(sql);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    statement.emplace(std::move(*prepared));
  }
  return &*statement;
}

}  // namespace

sqlite::Result<ImportBatch> ImportBatch::begin(sqlite::Connection& database) {
  // A statement SQLite may have to undo alone journals the pages it changes; in a
  // temporary file that is a write per page, in memory a copy.
  (void)database.execute("PRAGMA temp_store = MEMORY");
  auto transaction = sqlite::Transaction::begin(database);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  return ImportBatch(database, std::move(*transaction));
}

// SQLite undoes a statement that fails (its triggers' writes too) and leaves the
// transaction open, so a row the database refuses needs no savepoint of its own.
sqlite::Result<std::optional<std::int64_t>> ImportBatch::insert(const db::PrimeRecord& record) {
  auto statement = ready(*database_, insert_, insert_statement());
  if (!statement) return std::unexpected(std::move(statement.error()));
  int index = 0;
  sqlite::Result<> bound;
  visit_columns(record, [&](std::string_view, std::string_view, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if (!bound) return;
    if constexpr (std::is_same_v<T, std::string>)
      bound = (*statement)->bind_borrowed(++index, value);
    else
      bound = (*statement)->bind(++index, static_cast<std::int64_t>(value));
  });
  const auto done = bound ? (*statement)->step() : sqlite::Result<bool>(std::unexpected(bound.error()));
  // The record's texts are bound in place; none may stay bound past this call, and
  // the next row finds the statement ready.
  (*statement)->reset();
  if (!done) return std::unexpected(done.error());
  if (database_->changes() == 0) return std::nullopt;
  return database_->last_insert_rowid();
}

bool ImportBatch::open() const { return database_->in_transaction(); }

sqlite::Result<> ImportBatch::commit() { return transaction_.commit(); }

}  // namespace ve::prime_rx
