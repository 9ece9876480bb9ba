// The page's way to let the user choose a folder: the page may not open the
// shell's dialogs itself.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::lib::commands {

// The chosen folder's path as a JSON string, or null; never fails. Holds the UI
// thread (and the page's other UI-thread calls) until the dialog closes.
ve::commands::CommandResult pick_folder(const ve::commands::ArgReader& args);

}  // namespace ve::lib::commands
