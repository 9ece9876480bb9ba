// Every command of the program. Adding one: declare its body in its subsystem's
// header (CommandResult name(const ArgReader&)), include that header here and add
// its line.
#include "src/lib/commands/command_table.hpp"
#include "src/lib/commands/constant_commands.hpp"

namespace ve::commands {

const CommandTable& app_commands() {
  static const CommandTable table{
      {"is_dev_mode", RunsOn::UiThread, is_dev_mode},
      {"get_pioneer_vendor_key", RunsOn::UiThread, get_pioneer_vendor_key},
  };
  return table;
}

}  // namespace ve::commands
