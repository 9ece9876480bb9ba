// The clean-up after every ComputerRx pass: delivered orders whose delivery date
// ("03/07/2025 2:05 PM"; only the date counts) lies the kept number of days before
// today's UTC date, or earlier, are deleted, and the page is told which.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/shell.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::computer_rx {

// Whether the row is due for deletion; logs its evaluation (database target) when `verbose`.
bool select_expired_deliveries(std::string_view ticket, std::string_view delivery_date,
                               std::chrono::year_month_day cutoff, bool verbose);

std::chrono::year_month_day utc_today();

// The tickets deleted, in the order the rows were read, or the database's error
// text (or the refusal of a number of days that puts the cutoff out of range).
// Only rows still at status 2 are deleted.
std::expected<std::vector<std::string>, std::string> delete_old_delivered(
    sqlite::Connection& pool, std::int64_t days, bool verbose, std::chrono::year_month_day today = utc_today());

// "delivered-orders-deleted-computer" with {"orderIds": tickets}, an empty list too.
void emit_delivered_orders_deleted_computer(platform::App& app, const std::vector<std::string>& tickets);

}  // namespace ve::computer_rx
