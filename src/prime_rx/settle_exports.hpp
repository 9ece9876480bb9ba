// Deliveries a stop left between their export.csv line and their status change,
// settled before a pass looks at any order: one whose line ends its file is
// marked delivered and the page hears of it ("prime-orders-delivered"); for any
// other, a cut piece of its line at the file's end is taken off and the record
// dropped, so the order, still in progress, is delivered again by the courier's
// next answer. One whose file cannot be read is left for a later pass.
#pragma once
#include "src/platform/shell.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

// Callers hold the PrimeRx pass lock: a delivery of a running pass is never in between.
void settle_exports(platform::App& app, sqlite::Connection& pool, const log::VerboseLog& log);

}  // namespace ve::prime_rx
