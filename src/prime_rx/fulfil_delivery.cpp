/*
 * Carries one delivered order from the courier's updates to a line in export.csv and status 2 in
 * the database. The date is settled first, then the export is recorded, the line appended and the
 * delivery completed, each step only after the one before it succeeded. Failures are logged here,
 * and the caller gets a NotDelivered that holds a reason only when the line could never be
 * written.
 */
#include "src/prime_rx/fulfil_delivery.hpp"

#include <fmt/format.h>

#include <expected>

#include "src/prime_rx/export_line.hpp"
#include "src/prime_rx/exports_in_hand.hpp"
#include "src/prime_rx/fulfil_delivery_date.hpp"
#include "src/text/debug_text.hpp"

namespace ve::prime_rx {

std::expected<db::PrimeRecord, NotDelivered> deliver_order(sqlite::Connection& pool, const InProgressOrder& order,
                                                           const std::vector<poller::StatusUpdate>& updates,
                                                           const std::filesystem::path& export_folder,
                                                           const log::VerboseLog& log) {
  // Settled once and used for the record, the line and the status, so they cannot differ even if
  // midnight passes in between. A refused courier date is only warned about, and the delivery goes
  // on with date.date.
  const auto date = delivery_date(updates, std::chrono::system_clock::now());
  if (date.refused)
    log.warn(fmt::format("PrimeRX poller: order {} delivery date {} from the courier is not a date", order.order_id,
                         text::debug_quoted(*date.refused)));
  log.info(
      fmt::format("PrimeRX poller: order {} delivery date: {} (source: {})", order.order_id, date.date, date.source));
  // Returns the error as well as logging it, so a caller can return its result directly. The
  // lambda below only logs, because its callers return different NotDelivered values.
  auto not_marked = [&](const std::string& why) {
    log.error(fmt::format("PrimeRX poller: failed to mark order {} as delivered - {}", order.order_id, why));
    return std::unexpected(NotDelivered{});
  };
  auto not_written = [&](const std::string& why) {
    log.error(fmt::format("PrimeRX poller: failed to write order {} to export.csv - {}", order.order_id, why));
  };
  // Checked before anything is recorded, so a refused order leaves neither a row in prime_exports
  // nor a change to the file.
  if (auto refused = unexportable(order.order_id, order.tracking_number, date.date)) {
    not_written("Failed to write to export.csv: " + *refused);
    return std::unexpected(NotDelivered{std::move(refused)});
  }

  // Built from the same values that the append below receives, so the recorded line matches the
  // written one byte for byte.
  const ExportInHand in_hand{order.order_id, date.date, export_file(export_folder),
                             export_line(order.order_id, order.tracking_number, date.date)};
  // Has to come before the append. It also fails when the order is no longer in progress, and then
  // no line is written for it.
  if (auto recorded = record_export(pool, in_hand); !recorded) return not_marked(recorded.error());

  log.info(fmt::format("PrimeRX poller: appending order {} to export file at {}", order.order_id,
                       text::debug_quoted(export_folder.string())));
  if (auto line = append_export_line(export_folder, order.order_id, order.tracking_number, date.date, log.verbose());
      !line) {
    // The order stays in progress for the next pass; were the record to stay, that
    // pass would find the line missing and drop it first.
    not_written(line.error());
    (void)drop_export(pool, order.order_id);
    return std::unexpected(NotDelivered{});
  }
  log.info(fmt::format("PrimeRX poller: successfully wrote order {} to export.csv", order.order_id));

  // Not committed, the record stays with the line at the file's end, and the next
  // pass completes the delivery.
  auto record = complete_export(pool, in_hand);
  // The record is not dropped here as it is after a failed append: the line is already in the
  // file, and without the record a later pass could append it a second time.
  if (!record) return not_marked(record.error());
  log.info(fmt::format("PrimeRX poller: marked order {} as delivered in DB", order.order_id));
  return std::move(*record);
}

}  // namespace ve::prime_rx
