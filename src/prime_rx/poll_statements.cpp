/*
 * Runs one SQL statement with its values bound in order and returns how many rows it changed.
 */
#include "src/prime_rx/poll_statements.hpp"

namespace ve::prime_rx {

sqlite::Result<std::int64_t> run_statement(sqlite::Connection& db, std::string_view sql,
                                           std::initializer_list<sqlite::Value> values) {
  auto statement = db.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  // SQLite numbers its parameters from 1.
  int index = 1;
  for (const auto& value : values)
    if (auto bound = statement->bind(index++, value); !bound) return std::unexpected(bound.error());
  // The counter runs over the connection's whole life, so only the difference counts: 120 before
  // and 123 after gives 3.
  const auto before = db.total_changes();
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
  }
  return db.total_changes() - before;
}

}  // namespace ve::prime_rx
