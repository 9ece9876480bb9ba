/*
 * Collects the orders with status 1 by stepping one SELECT to its end; the first failure, of the
 * statement or of a column, discards the rows gathered so far and returns its text.
 */
#include "src/prime_rx/poll_orders.hpp"

#include "src/db/row_reader.hpp"

namespace ve::prime_rx {

std::expected<std::vector<InProgressOrder>, std::string> in_progress_orders(sqlite::Connection& pool) {
  auto statement = pool.prepare("SELECT order_id, tracking_number FROM prime WHERE status = 1");
  if (!statement) return std::unexpected(std::move(statement.error().message));
  std::vector<InProgressOrder> orders;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(std::move(row.error().message));
    // A step without a row is the only successful way out, so no matching order gives an empty
    // list.
    if (!*row) return orders;
    const db::RowReader reader(*statement);
    auto order_id = reader.text("order_id");
    if (!order_id) return std::unexpected(std::move(order_id.error()));
    auto tracking_number = reader.text("tracking_number");
    if (!tracking_number) return std::unexpected(std::move(tracking_number.error()));
    orders.push_back({std::move(*order_id), std::move(*tracking_number)});
  }
}

}  // namespace ve::prime_rx
