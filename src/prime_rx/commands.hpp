// The page's commands on the PrimeRx orders. Each answers a plain value, or rejects
// with a plain error text, never the result envelope; those that touch the local
// database open their own connection for the call.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::prime_rx {

// One pass now, as the loop runs it (after a pass of the loop in progress, never
// beside it). Rejects only before the pass: with the courier or PrimeRx settings'
// error text, or "Error getting db pool: File system error: …"; whatever fails
// inside the pass is logged there and the call still answers null.
commands::CommandResult sync_prime_orders(const commands::ArgReader& args);

// Deletes every canceled PrimeRx order (status -1); no event. Rejects with the
// database's text when the file cannot be opened or the delete fails.
commands::CommandResult clear_canceled_prime_orders(const commands::ArgReader& args);

// Why import.csv stands refused (prime_rx/import_refusal.hpp), or null while it is taken in.
commands::CommandResult get_prime_import_refusal(const commands::ArgReader& args);

}  // namespace ve::prime_rx
