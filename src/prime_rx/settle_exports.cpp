/*
 * Finishes or drops each export that was recorded but not completed, judging by whether its line
 * really ends the file it was meant for. Each one is handled on its own, so an error is logged and
 * the loop goes on to the next. The completed ones are collected and sent to the page in a single
 * event at the end.
 */
#include "src/prime_rx/settle_exports.hpp"

#include <fmt/format.h>

#include "src/commands/page_events.hpp"
#include "src/db/order_payloads.hpp"
#include "src/platform/files/last_line.hpp"
#include "src/platform/os_error.hpp"
#include "src/prime_rx/exports_in_hand.hpp"

namespace ve::prime_rx {

void settle_exports(platform::App& app, sqlite::Connection& pool, const log::VerboseLog& log) {
  auto in_hand = exports_in_hand(pool);
  if (!in_hand) {
    log.error("PrimeRX poller: failed to read the export.csv lines being written - " + in_hand.error());
    return;
  }
  std::vector<db::PrimeRecord> delivered;
  for (const auto& pending : *in_hand) {
    // The outer result says whether the file could be read, the bool inside whether the line is
    // there. They must stay apart: an unreadable file proves nothing about the line, so its export
    // is neither dropped nor completed.
    auto written = platform::ends_with_line(pending.file, pending.line);
    if (!written) {
      log.error(fmt::format("PrimeRX poller: failed to read {} for order {} - {}", pending.file.string(),
                            pending.order_id, platform::os_error_text(written.error().code)));
      continue;
    }
    if (!*written) {
      if (auto dropped = drop_export(pool, pending.order_id); !dropped)
        log.error(fmt::format("PrimeRX poller: failed to drop the export of order {} - {}", pending.order_id,
                              dropped.error()));
      else
        log.info(
            fmt::format("PrimeRX poller: order {} was not written to export.csv before a stop; it stays in "
                        "progress",
                        pending.order_id));
      continue;
    }
    // Only a record returned from here is announced, so the page does not hear of an order whose
    // completion failed.
    auto record = complete_export(pool, pending);
    if (!record) {
      log.error(
          fmt::format("PrimeRX poller: failed to mark order {} as delivered - {}", pending.order_id, record.error()));
      continue;
    }
    log.info(fmt::format("PrimeRX poller: order {} was written to export.csv before a stop; marked as delivered in DB",
                         pending.order_id));
    delivered.push_back(std::move(*record));
  }
  if (!delivered.empty())
    app.emit(commands::page_events::kPrimeOrdersDelivered,
             nlohmann::ordered_json(db::DeliveredOrdersPayload<db::PrimeRecord>{std::move(delivered)}));
}

}  // namespace ve::prime_rx
