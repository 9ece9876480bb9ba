// The page's six legacy order commands. Each runs as one task, takes no page
// argument and answers a CommandResponse: a LegacyImportPreview or
// LegacyImportResult as its data, or a SettingsError.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::legacy_import {

commands::CommandResult preview_legacy_prime_rx_orders_import(const commands::ArgReader& args);
commands::CommandResult preview_legacy_computer_rx_orders_import(const commands::ArgReader& args);
commands::CommandResult preview_legacy_pioneer_orders_import(const commands::ArgReader& args);
commands::CommandResult migrate_legacy_prime_rx_orders(const commands::ArgReader& args);
commands::CommandResult migrate_legacy_computer_rx_orders(const commands::ArgReader& args);
commands::CommandResult migrate_legacy_pioneer_orders(const commands::ArgReader& args);

}  // namespace ve::legacy_import
