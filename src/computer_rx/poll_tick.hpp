// One ComputerRx pass over the orders in progress: the courier is asked about
// each in turn, canceled orders get status -1, delivered ones are fulfilled, the
// page hears of both, and the clean-up of old delivered orders ends the pass.
// The caller holds the ComputerRx pass lock, so two passes never overlap.
#pragma once
#include <cstdint>

#include "src/platform/shell.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::computer_rx {

// Never fails to its caller: every failure is logged (when `verbose`) and handled.
void run_computer_rx_tick(platform::App& app, sqlite::Connection& pool, const settings::CourierSettings& courier,
                          const settings::StoredComputerRXPharmacySettings& computer_rx,
                          std::int64_t delivery_history_days, bool verbose);

}  // namespace ve::computer_rx
