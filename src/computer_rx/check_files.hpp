// Before a ComputerRx watcher starts: the pharmacy system's two lookup files must
// exist in its system-data folder, so a missing one is created empty. An existing
// file is never emptied, whatever its letter case.
#pragma once
#include "src/platform/shell.hpp"

namespace ve::computer_rx {

// Never fails: a settings or creation failure is logged (when verbose) and the
// watcher starts all the same.
void check_if_computer_files_exist(platform::AppHandle app);

}  // namespace ve::computer_rx
