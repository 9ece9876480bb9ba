// One pass over the PrimeRx orders in progress: the courier is asked about each,
// one after another; canceled orders go to status -1, delivered ones to status 2
// with their line in export.csv; the page hears of both, and delivered orders
// older than `days` are deleted at the end. Nothing is reported back: every
// failure is logged (when the pharmacy's verbose flag is on) and leaves the
// order to the next pass.
#pragma once
#include <cstdint>
#include <filesystem>

#include "src/platform/shell.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

// Deliveries an earlier stop left half done are settled first (settle_exports.hpp).
// Events: "prime-orders-delivered" {"orders":[…]} and "prime-orders-canceled"
// {"orderIds":[…]} when the pass had any; "delivered-orders-deleted-prime"
// {"orderIds":[…]} after every clean-up that succeeded, an empty one included;
// "prime-orders-export-refused" {"orders":[{"orderId","reason"}]} for delivered
// orders whose line export.csv can never take, at every pass, as they stay in progress.
// Callers hold the PrimeRx pass lock, so two passes never work on the same orders at once.
void run_prime_rx_tick(platform::App& app, sqlite::Connection& pool, const settings::CourierSettings& courier,
                       const std::filesystem::path& export_folder, std::int64_t days);

}  // namespace ve::prime_rx
