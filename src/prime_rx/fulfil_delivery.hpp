// A delivered PrimeRx order: its delivery date, status 2 in table `prime` and its
// line in export.csv, all or nothing. The status change is committed only once
// the line is written, so an order the pharmacy system has not been told of stays
// in progress and is tried again at the next pass; a line whose commit fails is
// taken back, so a retry never writes a second one. An order whose line can never
// be written says so, so that the staff can be told.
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
std::expected<db::PrimeRecord, NotDelivered> deliver_order(db::sqlite::Connection& pool, const InProgressOrder& order,
                                                           const std::vector<poller::StatusUpdate>& updates,
                                                           const std::filesystem::path& export_folder,
                                                           const log::VerboseLog& log);

}  // namespace ve::prime_rx
