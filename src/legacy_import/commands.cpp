/*
 * Each command hands one import function to answer, which runs it on a context made from the app
 * in args and turns its outcome, report or error, into the command's JSON.
 */
#include "src/legacy_import/commands.hpp"

#include "src/commands/command_response.hpp"
#include "src/legacy_import/legacy_import.hpp"

namespace ve::legacy_import {
namespace {

// Report is deduced from the function passed in, so previews and migrations go through one path
// though their reports differ in type.
template <class Report>
commands::CommandResult answer(const commands::ArgReader& args,
                               settings::SettingsRead<Report> (*work)(const ImportContext&)) {
  // The context is a temporary that ends with this statement, so work must not keep a reference to
  // it.
  return commands::CommandResponse<Report, settings::SettingsError>(work(ImportContext{*args.app()})).to_json();
}

}  // namespace

commands::CommandResult preview_legacy_prime_rx_orders_import(const commands::ArgReader& args) {
  return answer(args, preview_prime_rx_orders);
}

commands::CommandResult preview_legacy_computer_rx_orders_import(const commands::ArgReader& args) {
  return answer(args, preview_computer_rx_orders);
}

commands::CommandResult preview_legacy_pioneer_orders_import(const commands::ArgReader& args) {
  return answer(args, preview_pioneer_orders);
}

commands::CommandResult migrate_legacy_prime_rx_orders(const commands::ArgReader& args) {
  return answer(args, migrate_prime_rx_orders);
}

commands::CommandResult migrate_legacy_computer_rx_orders(const commands::ArgReader& args) {
  return answer(args, migrate_computer_rx_orders);
}

commands::CommandResult migrate_legacy_pioneer_orders(const commands::ArgReader& args) {
  return answer(args, migrate_pioneer_orders);
}

}  // namespace ve::legacy_import
