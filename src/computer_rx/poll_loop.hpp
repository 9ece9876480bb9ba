// The ComputerRx background poll loop, started by the worker when the pharmacy
// system is "ComputerRX": its verbose flag, interval and database connection are
// settled once at start; then, one interval after another, the settings are read
// again and one pass runs, until the worker stops the loop.
#pragma once
#include <cstdint>

#include "src/platform/shell.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::computer_rx {

void run_computer_rx_poller(platform::AppHandle app, const poller::LoopControl& control);

// One pass of the loop: the courier and ComputerRx settings, then the tick under
// the pass lock; a pass whose settings cannot be read is skipped.
void run_computer_rx_pass(platform::App& app, sqlite::Connection& pool, bool verbose,
                          const poller::LoopControl& control);

}  // namespace ve::computer_rx
