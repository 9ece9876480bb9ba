// The commands whose answer is fixed when the program is built.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::lib::commands {

// Always false: the page never talks to the courier's test endpoints.
ve::commands::CommandResult is_dev_mode(const ve::commands::ArgReader& args);

// The PioneerRx vendor key of this build, 10 characters.
ve::commands::CommandResult get_pioneer_vendor_key(const ve::commands::ArgReader& args);

}  // namespace ve::lib::commands
