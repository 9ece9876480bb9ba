// A delivered PrimeRx order: its delivery date, status 2 in table `prime` and its
// line in export.csv, all or nothing, across a stop at any moment. The delivery is
// recorded in hand first, then the line is appended and made durable, then the
// status change commits and the record goes: an order the pharmacy system has
// not been told of stays in progress and is tried again at the next pass, and one
// whose line got there is never written again (see settle_exports). An order
// whose line can never be written says so, so that the staff can be told.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/db/order_records.hpp"
#include "src/poller/order_status.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/prime_rx/poll_orders.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

struct NotDelivered {
  // Why no later pass can deliver it either: export.csv cannot take its line.
  std::optional<std::string> for_good;
};

// The order as stored once delivered, or why not (logged).
std::expected<db::PrimeRecord, NotDelivered> deliver_order(sqlite::Connection& pool, const InProgressOrder& order,
                                                           const std::vector<poller::StatusUpdate>& updates,
                                                           const std::filesystem::path& export_folder,
                                                           const log::VerboseLog& log);

}  // namespace ve::prime_rx
