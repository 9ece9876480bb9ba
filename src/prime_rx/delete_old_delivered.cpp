#include "src/prime_rx/delete_old_delivered.hpp"

namespace ve::prime_rx {

sqlite::Result<std::vector<std::string>> delete_old_delivered_prime(std::int64_t days, sqlite::Connection& pool) {
  // The delivery dates begin with YYYY-MM-DD, so a text comparison with the cutoff
  // date is a date comparison. The rows are gone once the first step returns, so
  // every id must be read as it comes: the cast makes each one a text or NULL.
  auto statement = pool.prepare(
      "DELETE FROM prime WHERE status = 2 AND delivery_date != '' AND delivery_date <= date('now', ?) "
      "RETURNING CAST(order_id AS TEXT)");
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(1, "-" + std::to_string(days) + " days"); !bound)
    return std::unexpected(bound.error());
  std::vector<std::string> deleted;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    auto id = statement->column(0);
    deleted.push_back(std::holds_alternative<std::string>(id) ? std::get<std::string>(std::move(id)) : std::string());
  }
  return deleted;
}

}  // namespace ve::prime_rx
