#include "src/lib/background_commands.hpp"

#include "src/lib/background.hpp"

namespace ve::lib {

commands::CommandResult restart_worker(const commands::ArgReader& args) {
  restart_worker(args.app(), program_background());
  return nullptr;
}

commands::CommandResult restart_watcher(const commands::ArgReader& args) {
  restart_watcher(args.app(), program_background());
  return nullptr;
}

}  // namespace ve::lib
