// The page's commands of the legacy settings migration. Each answers with a
// CommandResponse whose error is a SettingsError; none logs anything.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::legacy_settings {

// No arguments: the predecessor desktop application's settings, found or not.
commands::CommandResult detect_old_settings(const commands::ArgReader& args);

// No arguments: the predecessor tray application's settings, found or not.
commands::CommandResult detect_old_settings_lumo_tray(const commands::ArgReader& args);

// {target, user}: one of the predecessor's stored secrets as text. Waits on the
// desktop bus for the credential store.
commands::CommandResult get_legacy_password(const commands::ArgReader& args);

}  // namespace ve::legacy_settings
