// A delivered PrimeRx order: its delivery date, status 2 in table `prime` and its
// line in export.csv, all or nothing. The status change is committed only once
// the line is written, so an order the pharmacy system has not been told of stays
// in progress and is tried again at the next pass; a line whose commit fails is
// taken back, so a retry never writes a second one.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "src/db/order_records.hpp"
#include "src/db/sqlite.hpp"
#include "src/poller/order_status.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/prime_rx/poll_orders.hpp"

namespace ve::prime_rx {

// The order as stored once delivered, or nothing when any step failed (logged).
std::optional<db::PrimeRecord> deliver_order(db::sqlite::Connection& pool, const InProgressOrder& order,
                                             const std::vector<poller::StatusUpdate>& updates,
                                             const std::filesystem::path& export_folder, const log::VerboseLog& log);

}  // namespace ve::prime_rx
