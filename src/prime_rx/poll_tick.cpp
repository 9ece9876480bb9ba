/*
 * Runs one pass in a fixed order: exports left over from a stop are settled, the orders in
 * progress are read, each is checked at the courier in turn, and the clean-up follows. The checks
 * share one Outcome, which gathers what the pass changed, and the page events are sent from it
 * only after the last order has been checked. A failure on one order ends that order's check
 * alone, while a failed read of the order list ends the pass before the clean-up.
 */
#include "src/prime_rx/poll_tick.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "src/commands/page_events.hpp"
#include "src/db/order_payloads.hpp"
#include "src/platform/net/http_connections.hpp"
#include "src/poller/courier.hpp"
#include "src/prime_rx/delete_old_delivered.hpp"
#include "src/prime_rx/fulfil_delivery.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/prime_rx/poll_order_list.hpp"
#include "src/prime_rx/poll_orders.hpp"
#include "src/prime_rx/poll_statements.hpp"
#include "src/prime_rx/settle_exports.hpp"

namespace ve::prime_rx {
namespace {

// Filled by check_order and cancel_order, then moved list by list into the events of check_orders.
// One check adds to at most one of the lists; an order that was skipped, is still under way or
// failed without being refused for good adds to none.
struct Outcome {
  std::vector<db::PrimeRecord> delivered;
  std::vector<std::string> canceled;
  // Delivered at the courier, but export.csv can never take them: {"orderId", "reason"}.
  nlohmann::ordered_json unexportable = nlohmann::ordered_json::array();
};

void cancel_order(sqlite::Connection& pool, const InProgressOrder& order, Outcome& outcome,
                  const log::VerboseLog& log) {
  // Only from status 1, like a delivery: the page is told only of what this pass changed.
  auto changed =
      run_statement(pool, "UPDATE prime SET status = -1 WHERE order_id = ? AND status = 1", {order.order_id});
  // An UPDATE that matches no row still succeeds, with a count of 0. It is turned into an error
  // here so that it takes the same way out as a failed statement and the order never reaches
  // outcome.canceled.
  if (changed && *changed == 0) changed = std::unexpected(sqlite::Error{0, "the order is no longer in progress"});
  if (!changed) {
    log.error(fmt::format("PrimeRX poller: failed to mark order {} as canceled - {}", order.order_id,
                          changed.error().message));
    return;
  }
  log.info(fmt::format("PrimeRX poller: marked order {} as canceled in DB", order.order_id));
  outcome.canceled.push_back(order.order_id);
}

void check_order(sqlite::Connection& pool, const settings::CourierSettings& courier,
                 platform::HttpConnections& connections, const std::filesystem::path& export_folder,
                 const InProgressOrder& order, Outcome& outcome, const log::VerboseLog& log) {
  // The courier is asked by tracking number, so an order without one cannot be looked up. Its row
  // is left as it is and the next pass meets it again.
  if (order.tracking_number.empty()) {
    log.info(fmt::format("PrimeRX poller: order {} has no tracking number, skipping", order.order_id));
    return;
  }
  auto status = poller::get_order_status(courier, order.tracking_number, &connections);
  if (!status) {
    log.error(fmt::format("PrimeRX poller: failed to get status for tracking {} - {}", order.tracking_number,
                          poller::display_poller_error(status.error())));
    return;
  }
  const auto code = status->status_code;
  const auto name = poller::status_code_name(code);
  log.info(fmt::format("PrimeRX poller: order {} tracking {} status_code={} ({})", order.order_id,
                       order.tracking_number, code, name));
  if (code == poller::courier_status::canceled) {
    cancel_order(pool, order, outcome, log);
  } else if (code == poller::courier_status::delivered) {
    // The record is moved into the outcome for the page. Of the errors, only one with for_good set
    // is kept, with its text as the reason; after any other the order simply counts as not
    // settled.
    auto record = deliver_order(pool, order, status->status_updates, export_folder, log);
    if (record)
      outcome.delivered.push_back(std::move(*record));
    else if (record.error().for_good)
      outcome.unexportable.push_back({{"orderId", order.order_id}, {"reason", *record.error().for_good}});
  } else {
    log.info(fmt::format("PrimeRX poller: order {} is {}, no action taken", order.order_id, name));
  }
}

void check_orders(platform::App& app, sqlite::Connection& pool, const settings::CourierSettings& courier,
                  const std::filesystem::path& export_folder, const std::vector<InProgressOrder>& orders,
                  const log::VerboseLog& log) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& order : orders) pairs.emplace_back(order.order_id, order.tracking_number);
  log.info(fmt::format("PrimeRX poller: checking {} in-progress order(s): [{}]", orders.size(),
                       fmt::join(format_order_list(pairs), ", ")));

  Outcome outcome;
  // Declared outside the loop so that all checks of the pass go through the same object, which
  // ends with this function.
  platform::HttpConnections connections;
  for (const auto& order : orders) check_order(pool, courier, connections, export_folder, order, outcome, log);

  // Whatever is neither delivered nor canceled is logged as in transit, so skipped, failed and
  // refused orders are in that number too: 10 orders with 3 delivered and 1 canceled give 6, even
  // if 2 of the 6 had no tracking number. The std::min keeps the unsigned subtraction from
  // wrapping round to a huge number should settled ever exceed the order count.
  const auto settled = outcome.delivered.size() + outcome.canceled.size();
  log.info(fmt::format("PrimeRX poller: tick complete \u2014 {} delivered, {} canceled, {} still in-transit",
                       outcome.delivered.size(), outcome.canceled.size(),
                       orders.size() - std::min(settled, orders.size())));
  // The lists are moved out from here on, so the counts have to be logged before this point.
  if (!outcome.delivered.empty())
    app.emit(commands::page_events::kPrimeOrdersDelivered,
             nlohmann::ordered_json(db::DeliveredOrdersPayload<db::PrimeRecord>{std::move(outcome.delivered)}));
  if (!outcome.canceled.empty())
    app.emit(commands::page_events::kPrimeOrdersCanceled,
             nlohmann::ordered_json(db::OrderIdsPayload{std::move(outcome.canceled)}));
  // Sent at every pass they are refused in; the page tells the staff once.
  if (!outcome.unexportable.empty())
    app.emit(commands::page_events::kPrimeOrdersExportRefused,
             nlohmann::ordered_json{{"orders", std::move(outcome.unexportable)}});
}

void clean_up(platform::App& app, sqlite::Connection& pool, std::int64_t days, const log::VerboseLog& log) {
  auto deleted = delete_old_delivered_prime(days, pool);
  if (!deleted) {
    log.error("PrimeRX poller: failed to clean up old delivered orders - " + deleted.error().message);
    return;
  }
  log.info(fmt::format("PrimeRX poller: removed {} delivered order(s) older than {} days", deleted->size(), days));
  app.emit(commands::page_events::kDeliveredOrdersDeletedPrime,
           nlohmann::ordered_json(db::OrderIdsPayload{std::move(*deleted)}));
}

}  // namespace

void run_prime_rx_tick(platform::App& app, sqlite::Connection& pool, const settings::CourierSettings& courier,
                       const std::filesystem::path& export_folder, std::int64_t days) {
  // The flag is read once for the whole pass, so a change takes effect at the next one. If the
  // settings cannot be read it counts as off, and the pass still runs.
  const log::VerboseLog log(kPollerTarget, settings::read_verbose_logging(app).value_or(false));
  log.info("PrimeRX poller: tick started");
  // Has to come before the orders are read: an order whose line already stands in export.csv gets
  // its status change here, and would otherwise be taken as in progress and delivered a second
  // time.
  settle_exports(app, pool, log);
  auto orders = in_progress_orders(pool);
  if (!orders) {
    log.error("PrimeRX poller: failed to query in-progress orders - " + orders.error());
    return;
  }
  // An empty list is no reason to stop: the clean-up below does not depend on the orders found and
  // runs either way.
  if (orders->empty())
    log.info("PrimeRX poller: no in-progress orders to check, tick done");
  else
    check_orders(app, pool, courier, export_folder, *orders, log);
  clean_up(app, pool, days, log);
}

}  // namespace ve::prime_rx
