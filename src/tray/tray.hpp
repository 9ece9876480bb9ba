// The notification-area icon: "Show" brings the window back, "Quit" ends the program.
#pragma once
#include <expected>
#include <string>

#include "src/platform/shell.hpp"

namespace ve::tray {

// "Verudoraz Evoruduz v1.0.7": product name, " v", version in semantic form.
std::string tooltip_text(const config::AppConfiguration& config);

std::expected<void, std::string> create_tray(platform::App& app);
void handle_tray_menu_event(platform::App& app, const platform::MenuEvent& event);
void handle_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event);
// Unminimize, show and focus the window "main"; each failed step is dropped.
void show_main_window(platform::App& app);

}  // namespace ve::tray
