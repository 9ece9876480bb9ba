/*
 * Removes delivered orders whose delivery day lies at least a given number of days before today.
 * delete_old_delivered reads the candidate rows, works out one cutoff date, lets
 * select_expired_deliveries judge each row, then deletes the chosen tickets in one statement and
 * returns them. The deletion sends no event itself; emit_delivered_orders_deleted_computer does
 * that from a list of tickets. A database error ends the run with its text, while an unreadable
 * date only leaves its row in place.
 */
#include "src/computer_rx/delete_old_delivered.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include "src/commands/page_events.hpp"
#include "src/computer_rx/delivery_day.hpp"
#include "src/computer_rx/poll_log.hpp"
#include "src/db/order_payloads.hpp"
#include "src/db/row_reader.hpp"

namespace ve::computer_rx {
namespace {

using namespace std::chrono;

// Far beyond the 1 to 30 the settings page offers, and well inside the calendar's range.
constexpr std::int64_t kMaxDays = 2'000'000;

struct DeliveredRow {
  std::string ticket;
  std::string delivery_date;
};

std::string iso(year_month_day d) {
  // Zero padding gives 2024-03-05, not 2024-3-5.
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

std::expected<std::vector<DeliveredRow>, std::string> fetch_delivered(sqlite::Connection& pool) {
  auto stmt =
      pool.prepare("SELECT ticket_number, delivery_date FROM computer WHERE status = 2 AND delivery_date != ''");
  if (!stmt) return std::unexpected(stmt.error().message);
  std::vector<DeliveredRow> rows;
  while (true) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error().message);
    // The end of the rows is the only way out with a list, so a read that fails halfway never
    // passes for a complete one.
    if (!*row) return rows;
    const db::RowReader reader(*stmt);
    // The outer result carries a read failure, the inner optional a NULL. A NULL ticket fails the
    // whole read, since the delete finds its rows by ticket number.
    auto ticket = reader.optional_text("ticket_number");
    if (!ticket) return std::unexpected(ticket.error());
    if (!*ticket) return std::unexpected(std::string("column \"ticket_number\" is NULL"));
    auto date = reader.text("delivery_date");
    if (!date) return std::unexpected(date.error());
    rows.push_back({std::move(**ticket), std::move(*date)});
  }
}

std::expected<void, std::string> delete_tickets(sqlite::Connection& pool, const std::vector<std::string>& tickets) {
  // A row whose status changed since it was read is no longer a delivered one to clean up.
  auto stmt =
      pool.prepare("DELETE FROM computer WHERE ticket_number IN (SELECT value FROM json_each(?)) AND status = 2");
  if (!stmt) return std::unexpected(stmt.error().message);
  // The tickets travel as one JSON array in the single parameter, so the statement is the same for
  // any number of them and no ticket text enters the SQL. The replace handler keeps dump from
  // throwing on invalid UTF-8.
  const std::string list = nlohmann::json(tickets).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (auto bound = stmt->bind(1, list); !bound) return std::unexpected(bound.error().message);
  // One step is enough, as this DELETE returns no rows and runs to its end here.
  if (auto done = stmt->step(); !done) return std::unexpected(done.error().message);
  return {};
}

std::string joined(const std::vector<std::string>& tickets) { return fmt::format("{}", fmt::join(tickets, ", ")); }

}  // namespace

bool select_expired_deliveries(std::string_view ticket, std::string_view delivery_date, year_month_day cutoff,
                               bool verbose) {
  const log::VerboseLog log(kDatabaseTarget, verbose);
  const std::string_view part = date_part(delivery_date);
  auto parsed = parse_delivery_day(delivery_date);
  if (!parsed) {
    log.warn(fmt::format("delete_old_delivered: failed to parse delivery_date for id={} | raw='{}' | error={}", ticket,
                         part, parsed.error()));
    // An order whose date cannot be read is kept, and the scan goes on with the next.
    return false;
  }
  // The cutoff day itself counts as expired. With 7 days kept and today 2024-03-10 the cutoff is
  // 2024-03-03: an order delivered on the 3rd goes, one delivered on the 4th stays.
  const bool expired = sys_days(*parsed) <= sys_days(cutoff);
  log.info(fmt::format("delete_old_delivered: row id={} | delivery_date={} | parsed={} | cutoff={} | should_delete={}",
                       ticket, part, iso(*parsed), iso(cutoff), expired));
  return expired;
}

// Rounds down to whole days in UTC, so the date changes at UTC midnight, not at local midnight.
year_month_day utc_today() { return year_month_day(floor<days>(system_clock::now())); }

std::expected<std::vector<std::string>, std::string> delete_old_delivered(sqlite::Connection& pool,
                                                                          std::int64_t days_kept, bool verbose,
                                                                          year_month_day today) {
  const log::VerboseLog log(kDatabaseTarget, verbose);
  log.info(fmt::format("delete_old_delivered: START | scanning for delivered orders older than {} days", days_kept));
  auto rows = fetch_delivered(pool);
  if (!rows) return std::unexpected(rows.error());
  log.info(fmt::format("delete_old_delivered: fetched {} status=2 row(s) from DB to evaluate", rows->size()));

  // Must come before the cast to int below, which could not hold every 64-bit count. A negative
  // count within the range passes and puts the cutoff after today.
  if (days_kept > kMaxDays || days_kept < -kMaxDays)
    return std::unexpected(fmt::format("a delivery history of {} days puts the cutoff date out of range", days_kept));
  // Subtracting on sys_days carries over month ends and leap days: 2024-03-05 less 10 days is
  // 2024-02-24.
  const year_month_day cutoff(sys_days(today) - days(static_cast<int>(days_kept)));
  log.info("delete_old_delivered: cutoff date is " + iso(cutoff));

  std::vector<std::string> selected;
  for (const auto& row : *rows)
    if (select_expired_deliveries(row.ticket, row.delivery_date, cutoff, verbose)) selected.push_back(row.ticket);
  if (selected.empty()) {
    log.info("delete_old_delivered: no orders qualify for deletion, returning early");
    // The empty list is a success, and the delete statement is not prepared at all.
    return selected;
  }
  log.info(
      fmt::format("delete_old_delivered: {} order(s) qualify for deletion: [{}]", selected.size(), joined(selected)));
  if (auto deleted = delete_tickets(pool, selected); !deleted) return std::unexpected(deleted.error());
  log.info(fmt::format("delete_old_delivered: successfully deleted {} order(s) | ids=[{}]", selected.size(),
                       joined(selected)));
  log.info("delete_old_delivered: END");
  return selected;
}

void emit_delivered_orders_deleted_computer(platform::App& app, const std::vector<std::string>& tickets) {
  app.emit(commands::page_events::kDeliveredOrdersDeletedComputer,
           nlohmann::ordered_json(db::OrderIdsPayload{tickets}));
}

}  // namespace ve::computer_rx
