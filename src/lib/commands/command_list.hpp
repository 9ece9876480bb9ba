// The table of every command of the program.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::lib::commands {

const ve::commands::CommandTable& app_commands();

}  // namespace ve::lib::commands
