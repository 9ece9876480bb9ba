// The page's two ComputerRx commands: one pass over the orders in progress at
// once, and the removal of canceled orders. Each opens its own connection on the
// local database and drops it before answering; both resolve with null or are
// rejected with an error text.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::computer_rx {

// Waits for a pass of the background loop that is running, then runs its own.
commands::CommandResult sync_computer_orders(const commands::ArgReader& args);
// Deletes every row at status -1; sends no event.
commands::CommandResult clear_canceled_computer_orders(const commands::ArgReader& args);

}  // namespace ve::computer_rx
