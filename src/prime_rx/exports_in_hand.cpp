/*
 * Keeps the prime_exports rows that tie together two things no single commit can cover: a line in
 * export.csv and an order's status in table prime. A row goes in before the line is appended, and
 * leaves by complete_export when the line is in the file or by drop_export when it is not. Rows
 * that a stop left behind are found again through exports_in_hand. Database failures come back as
 * their message text.
 */
#include "src/prime_rx/exports_in_hand.hpp"

#include "src/db/row_reader.hpp"
#include "src/prime_rx/poll_statements.hpp"

namespace ve::prime_rx {
namespace {

constexpr std::string_view kNotInProgress = "the order is no longer in progress";

// Takes the first row for the id and treats a missing one as an error. Decoding reads from the
// statement itself, so it must happen while the statement still stands on that row.
std::expected<db::PrimeRecord, std::string> read_order(sqlite::Connection& pool, const std::string& order_id) {
  auto statement = pool.prepare("SELECT * FROM prime WHERE order_id = ?");
  if (!statement) return std::unexpected(std::move(statement.error().message));
  if (auto bound = statement->bind(1, order_id); !bound) return std::unexpected(std::move(bound.error().message));
  auto row = statement->step();
  if (!row) return std::unexpected(std::move(row.error().message));
  if (!*row) return std::unexpected(std::string("no row found for the order"));
  return db::decode_prime_record(*statement);
}

}  // namespace

// Selecting from prime makes the status check and the insertion one statement, so the order cannot
// leave status 1 between them. The values are bound in the order of the question marks, which puts
// the order id last although it is the first column.
std::expected<void, std::string> record_export(sqlite::Connection& pool, const ExportInHand& in_hand) {
  auto recorded = run_statement(pool,
                                "INSERT INTO prime_exports (order_id, delivery_date, file, line) "
                                "SELECT order_id, ?, ?, ? FROM prime WHERE order_id = ? AND status = 1",
                                {in_hand.delivery_date, in_hand.file.string(), in_hand.line, in_hand.order_id});
  if (!recorded) return std::unexpected(std::move(recorded.error().message));
  // No row inserted means that no order with this id has status 1, whether it moved on or is not
  // there at all.
  if (*recorded == 0) return std::unexpected(std::string(kNotInProgress));
  return {};
}

// All or nothing: a failing step or an unreadable column gives up the whole list, including the
// rows already collected.
std::expected<std::vector<ExportInHand>, std::string> exports_in_hand(sqlite::Connection& pool) {
  auto statement = pool.prepare("SELECT order_id, delivery_date, file, line FROM prime_exports ORDER BY rowid");
  if (!statement) return std::unexpected(std::move(statement.error().message));
  std::vector<ExportInHand> found;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(std::move(row.error().message));
    if (!*row) return found;
    const db::RowReader reader(*statement);
    ExportInHand in_hand;
    for (auto [column, value] : {std::pair{"order_id", &in_hand.order_id},
                                 {"delivery_date", &in_hand.delivery_date},
                                 {"line", &in_hand.line}}) {
      auto text = reader.text(column);
      if (!text) return std::unexpected(std::move(text.error()));
      *value = std::move(*text);
    }
    // Read apart from the loop above because its target is a path, while the loop's pointers are
    // all to strings.
    auto file = reader.text("file");
    if (!file) return std::unexpected(std::move(file.error()));
    in_hand.file = std::move(*file);
    found.push_back(std::move(in_hand));
  }
}

// The status change and the removal of the row share a transaction, and a return before the commit
// leaves both uncommitted. Otherwise a stop between them could leave a delivered order with its
// export still in hand.
std::expected<db::PrimeRecord, std::string> complete_export(sqlite::Connection& pool, const ExportInHand& in_hand) {
  auto transaction = sqlite::Transaction::begin(pool);
  if (!transaction) return std::unexpected(std::move(transaction.error().message));
  auto changed = run_statement(pool, "UPDATE prime SET status = 2, delivery_date = ? WHERE order_id = ? AND status = 1",
                               {in_hand.delivery_date, in_hand.order_id});
  if (!changed) return std::unexpected(std::move(changed.error().message));
  if (auto dropped = run_statement(pool, "DELETE FROM prime_exports WHERE order_id = ?", {in_hand.order_id}); !dropped)
    return std::unexpected(std::move(dropped.error().message));
  if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error().message));
  // Tested only after the commit, so that the row goes even when no order was updated. If the
  // order was canceled meanwhile, the update changes 0 rows, the delete is still committed, and
  // the caller then gets this text.
  if (*changed == 0) return std::unexpected(std::string(kNotInProgress));
  return read_order(pool, in_hand.order_id);
}

// Deleting nothing counts as success, so an order without a row may be passed.
std::expected<void, std::string> drop_export(sqlite::Connection& pool, const std::string& order_id) {
  auto dropped = run_statement(pool, "DELETE FROM prime_exports WHERE order_id = ?", {order_id});
  if (!dropped) return std::unexpected(std::move(dropped.error().message));
  return {};
}

}  // namespace ve::prime_rx
