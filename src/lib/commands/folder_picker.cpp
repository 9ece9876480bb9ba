/*
 * Passes the dialog's answer to the page, turning no path into null and not into an error.
 */
#include "src/lib/commands/folder_picker.hpp"

#include "src/platform/desktop/folder_dialog.hpp"

namespace ve::lib::commands {

ve::commands::CommandResult pick_folder(const ve::commands::ArgReader&) {
  auto path = platform::choose_folder();
  return path ? nlohmann::ordered_json(*path) : nlohmann::ordered_json(nullptr);
}

}  // namespace ve::lib::commands
