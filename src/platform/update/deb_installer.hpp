// The install step of this desktop: a verified .deb goes to the system's package
// installer (apt, with the desktop's own password prompt through pkexec), and the
// program is started again once the package is installed. No terminal is needed.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "src/platform/update/updater_service.hpp"

namespace ve::platform {

// The command that installs the package and then starts `relaunch`; run by /bin/sh
// with the package as $1 and the program as $2.
std::vector<std::string> deb_install_command(const std::filesystem::path& package,
                                             const std::filesystem::path& relaunch);

// Starts that command in a session of its own, so it outlives the program.
InstallStep deb_install_step();

}  // namespace ve::platform
