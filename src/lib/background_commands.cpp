/*
 * Runs both restarts with the program's own readers and registries; the null answer means only
 * that the start was made.
 */
#include "src/lib/background_commands.hpp"

#include "src/lib/background.hpp"

namespace ve::lib {

ve::commands::CommandResult restart_worker(const ve::commands::ArgReader& args) {
  restart_worker(args.app(), program_background());
  return nullptr;
}

ve::commands::CommandResult restart_watcher(const ve::commands::ArgReader& args) {
  restart_watcher(args.app(), program_background());
  return nullptr;
}

}  // namespace ve::lib
