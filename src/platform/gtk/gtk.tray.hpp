// The notification-area icon on X11 (XEmbed system tray).
#pragma once
#include <expected>
#include <string>

#include "src/platform/shell.hpp"

namespace ve::platform::gtk {

// Builds the icon and its menu; it lives until the process ends.
std::expected<void, std::string> create_status_icon(App& app, TrayIconSpec spec);

}  // namespace ve::platform::gtk
