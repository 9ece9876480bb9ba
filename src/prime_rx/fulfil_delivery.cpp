#include "src/prime_rx/fulfil_delivery.hpp"

#include <fmt/format.h>

#include <expected>

#include "src/prime_rx/export_line.hpp"
#include "src/prime_rx/fulfil_delivery_date.hpp"
#include "src/prime_rx/poll_statements.hpp"
#include "src/text/debug_text.hpp"

namespace ve::prime_rx {
namespace {

// Inside the caller's transaction: status 2 with the date, then the row as it now stands.
std::expected<db::PrimeRecord, std::string> mark_delivered(db::sqlite::Connection& pool, const std::string& order_id,
                                                           const std::string& date) {
  // Only from status 1: a row someone else has moved on is not exported again.
  auto changed = run_statement(pool, "UPDATE prime SET status = 2, delivery_date = ? WHERE order_id = ? AND status = 1",
                               {date, order_id});
  if (!changed) return std::unexpected(std::move(changed.error().message));
  if (*changed == 0) return std::unexpected(std::string("the order is no longer in progress"));
  auto statement = pool.prepare("SELECT * FROM prime WHERE order_id = ?");
  if (!statement) return std::unexpected(std::move(statement.error().message));
  if (auto bound = statement->bind(1, order_id); !bound) return std::unexpected(std::move(bound.error().message));
  auto row = statement->step();
  if (!row) return std::unexpected(std::move(row.error().message));
  if (!*row) return std::unexpected(std::string("no row found for the order"));
  return db::decode_prime_record(*statement);
}

}  // namespace

std::expected<db::PrimeRecord, NotDelivered> deliver_order(db::sqlite::Connection& pool, const InProgressOrder& order,
                                                           const std::vector<poller::StatusUpdate>& updates,
                                                           const std::filesystem::path& export_folder,
                                                           const log::VerboseLog& log) {
  const auto date = delivery_date(updates, std::chrono::system_clock::now());
  if (date.refused)
    log.warn(fmt::format("PrimeRX poller: order {} delivery date {} from the courier is not a date", order.order_id,
                         text::debug_quoted(*date.refused)));
  log.info(
      fmt::format("PrimeRX poller: order {} delivery date: {} (source: {})", order.order_id, date.date, date.source));
  auto not_marked = [&](const std::string& why) {
    log.error(fmt::format("PrimeRX poller: failed to mark order {} as delivered - {}", order.order_id, why));
    return std::unexpected(NotDelivered{});
  };
  auto not_written = [&](const std::string& why) {
    log.error(fmt::format("PrimeRX poller: failed to write order {} to export.csv - {}", order.order_id, why));
  };
  if (auto refused = unexportable(order.order_id, order.tracking_number, date.date)) {
    not_written("Failed to write to export.csv: " + *refused);
    return std::unexpected(NotDelivered{std::move(refused)});
  }

  auto transaction = db::sqlite::Transaction::begin(pool);
  if (!transaction) return not_marked(transaction.error().message);
  auto record = mark_delivered(pool, order.order_id, date.date);
  if (!record) return not_marked(record.error());

  log.info(fmt::format("PrimeRX poller: appending order {} to export file at {}", order.order_id,
                       text::debug_quoted(export_folder.string())));
  auto line = append_export_line(export_folder, order.order_id, order.tracking_number, date.date, log.verbose());
  if (!line) {
    // The transaction rolls back: the order stays in progress for the next pass.
    not_written(line.error());
    return std::unexpected(NotDelivered{});
  }
  log.info(fmt::format("PrimeRX poller: successfully wrote order {} to export.csv", order.order_id));

  if (auto committed = transaction->commit(); !committed) {
    line->take_back();
    return not_marked(committed.error().message);
  }
  log.info(fmt::format("PrimeRX poller: marked order {} as delivered in DB", order.order_id));
  return std::move(*record);
}

}  // namespace ve::prime_rx
