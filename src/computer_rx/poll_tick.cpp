/*
 * Reads the orders with status 1 into a list, then settles them one by one against the courier's
 * answer. Delivered and canceled orders collect in a TickResult, from which the page is told once
 * the list is done. A failure on one order is confined to that order, which keeps its place in the
 * in-progress set unless its status was changed. The clean-up runs last, also when there was
 * nothing to check.
 */
#include "src/computer_rx/poll_tick.hpp"

#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include "src/commands/page_events.hpp"
#include "src/computer_rx/delete_old_delivered.hpp"
#include "src/computer_rx/fulfil_delivery.hpp"
#include "src/computer_rx/poll_log.hpp"
#include "src/db/order_payloads.hpp"
#include "src/db/row_reader.hpp"
#include "src/platform/net/http_connections.hpp"
#include "src/poller/courier.hpp"

namespace ve::computer_rx {
namespace {

// What one tick has settled, filled by check_order and read by announce. Delivered orders are kept
// as whole records because their event carries them; canceled ones need just the ticket.
struct TickResult {
  std::vector<db::ComputerRecord> delivered;
  std::vector<std::string> canceled;
};

// Tells three cases apart: a read error, a NULL, which becomes an error naming the column, and
// text. Empty text passes, and check_order deals with an empty tracking number itself.
std::expected<std::string, std::string> required_text(const db::RowReader& row, std::string_view column) {
  auto value = row.optional_text(column);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(fmt::format("column \"{}\" is NULL", column));
  return std::move(**value);
}

// Reads the whole list before any order is handled, so the select is finished by the time the
// status updates run on the same connection. One failing row fails the list; no partial list is
// returned.
std::expected<std::vector<InProgressOrder>, std::string> in_progress_orders(sqlite::Connection& pool) {
  auto stmt = pool.prepare("SELECT ticket_number, tracking_number FROM computer WHERE status = 1");
  if (!stmt) return std::unexpected(stmt.error().message);
  std::vector<InProgressOrder> orders;
  while (true) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error().message);
    if (!*row) return orders;
    const db::RowReader reader(*stmt);
    auto ticket = required_text(reader, "ticket_number");
    if (!ticket) return std::unexpected(ticket.error());
    auto tracking = required_text(reader, "tracking_number");
    if (!tracking) return std::unexpected(tracking.error());
    orders.push_back({std::move(*ticket), std::move(*tracking)});
  }
}

// Success means that the statement ran: an UPDATE that matches no row is not an error in SQLite,
// so an unknown ticket also returns success.
std::expected<void, std::string> mark_canceled(sqlite::Connection& pool, const std::string& ticket) {
  auto stmt = pool.prepare("UPDATE computer SET status = -1 WHERE ticket_number = ?");
  if (!stmt) return std::unexpected(stmt.error().message);
  if (auto bound = stmt->bind(1, ticket); !bound) return std::unexpected(bound.error().message);
  if (auto done = stmt->step(); !done) return std::unexpected(done.error().message);
  return {};
}

// Two orders give "T1 (A7), T2 (B9)"; an order without a tracking number shows empty parentheses.
std::string order_list(const std::vector<InProgressOrder>& orders) {
  std::vector<std::string> items;
  for (const auto& order : orders) items.push_back(fmt::format("{} ({})", order.ticket_number, order.tracking_number));
  return fmt::format("{}", fmt::join(items, ", "));
}

void check_order(const log::VerboseLog& log, sqlite::Connection& pool, const settings::CourierSettings& courier,
                 platform::HttpConnections& connections, const settings::StoredComputerRXPharmacySettings& computer_rx,
                 const InProgressOrder& order, TickResult& result) {
  const std::string& ticket = order.ticket_number;
  // There is nothing to ask the courier about. The order stays at status 1 and is looked at again
  // in the next pass.
  if (order.tracking_number.empty()) {
    log.info(fmt::format("ComputerRX poller: order {} has no tracking number, skipping", ticket));
    return;
  }
  auto answer = poller::get_order_status(courier, order.tracking_number, &connections);
  // No answer changes nothing in the database, so the next pass asks again.
  if (!answer) {
    log.error(fmt::format("ComputerRX poller: failed to get status for tracking {} - {}", order.tracking_number,
                          answer.error().message));
    return;
  }
  const auto code = answer->status_code;
  const auto name = poller::status_code_name(code);
  log.info(fmt::format("ComputerRX poller: order {} tracking {} status_code={} ({})", ticket, order.tracking_number,
                       code, name));
  if (code == poller::courier_status::delivered) {
    // Without a record the order is left out of the delivered event and of the delivered count.
    if (auto record = process_delivered_order(pool, courier, computer_rx, order, *answer, log.verbose()))
      result.delivered.push_back(std::move(*record));
  } else if (code == poller::courier_status::canceled) {
    // The ticket joins the result after the update has succeeded, so the page is not told of a
    // cancellation that the database failed to store.
    if (auto marked = mark_canceled(pool, ticket); marked) {
      log.info(fmt::format("ComputerRX poller: marked order {} as canceled in DB", ticket));
      result.canceled.push_back(ticket);
    } else {
      log.error(fmt::format("ComputerRX poller: failed to mark order {} as canceled - {}", ticket, marked.error()));
    }
  } else {
    log.info(fmt::format("ComputerRX poller: order {} is {}, no action taken", ticket, name));
  }
}

// Sends at most one event of each kind per tick, and none for an empty list.
void announce(platform::App& app, const TickResult& result) {
  if (!result.delivered.empty())
    app.emit(commands::page_events::kComputerOrdersDelivered,
             nlohmann::ordered_json(db::DeliveredOrdersPayload<db::ComputerRecord>{result.delivered}));
  if (!result.canceled.empty())
    app.emit(commands::page_events::kComputerOrdersCanceled,
             nlohmann::ordered_json(db::OrderIdsPayload{result.canceled}));
}

void clean_up(platform::App& app, sqlite::Connection& pool, std::int64_t days, const log::VerboseLog& log) {
  auto deleted = delete_old_delivered(pool, days, log.verbose());
  if (!deleted) {
    log.error("ComputerRX poller: failed to clean up old delivered orders - " + deleted.error());
    return;
  }
  log.info(fmt::format("ComputerRX poller: removed {} delivered order(s) older than {} days", deleted->size(), days));
  // Reached after a successful deletion, also with an empty list when no order was old enough.
  emit_delivered_orders_deleted_computer(app, *deleted);
}

}  // namespace

void run_computer_rx_tick(platform::App& app, sqlite::Connection& pool, const settings::CourierSettings& courier,
                          const settings::StoredComputerRXPharmacySettings& computer_rx,
                          std::int64_t delivery_history_days, bool verbose) {
  const log::VerboseLog log(kPollerTarget, verbose);
  log.info("ComputerRX poller: tick started");
  // A failed query ends the tick here, before the clean-up; an empty list still goes on to it.
  auto orders = in_progress_orders(pool);
  if (!orders) {
    log.error("ComputerRX poller: failed to query in-progress orders - " + orders.error());
    return;
  }
  if (orders->empty()) {
    log.info("ComputerRX poller: no in-progress orders to check, tick done");
  } else {
    log.info(
        fmt::format("ComputerRX poller: checking {} in-progress order(s): [{}]", orders->size(), order_list(*orders)));
    TickResult result;
    // One object serves all status requests of this tick and is gone before the clean-up starts.
    platform::HttpConnections connections;
    for (const auto& order : *orders) check_order(log, pool, courier, connections, computer_rx, order, result);
    // With 5 orders, 2 delivered and 1 canceled, settled is 3 and the line reports 2 in transit.
    // Skipped and failed orders fall into that remainder too. The comparison below keeps the
    // unsigned subtraction from wrapping round.
    const std::size_t settled = result.delivered.size() + result.canceled.size();
    log.info(fmt::format("ComputerRX poller: tick complete \u2014 {} delivered, {} canceled, {} still in-transit",
                         result.delivered.size(), result.canceled.size(),
                         orders->size() > settled ? orders->size() - settled : 0));
    announce(app, result);
  }
  clean_up(app, pool, delivery_history_days, log);
}

}  // namespace ve::computer_rx
