// The commands that start the background worker and the watcher dispatcher
// again; both run on the UI thread, only spawn tasks and resolve with null.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::lib {

ve::commands::CommandResult restart_worker(const ve::commands::ArgReader& args);
ve::commands::CommandResult restart_watcher(const ve::commands::ArgReader& args);

}  // namespace ve::lib
