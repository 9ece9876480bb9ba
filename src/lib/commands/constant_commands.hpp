// The commands whose answer is fixed when the program is built.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::commands {

// Always false: the page never talks to the courier's test endpoints.
CommandResult is_dev_mode(const ArgReader& args);

// The PioneerRx vendor key of this build, 10 characters.
CommandResult get_pioneer_vendor_key(const ArgReader& args);

}  // namespace ve::commands
