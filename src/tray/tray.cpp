/*
 * Describes the tray icon and answers its events. create_tray fills the spec from the app's
 * configuration and registers the two handlers with it; both can lead to show_main_window, and the
 * menu's can also end the program.
 */
#include "src/tray/tray.hpp"

namespace ve::tray {

std::string tooltip_text(const config::AppConfiguration& config) {
  // A version that does not parse is shown as the configuration has it.
  auto version = config::parse_semantic_version(config.package.version);
  return config.package.name + " v" + (version ? version->text() : config.package.version);
}

std::expected<void, std::string> create_tray(platform::App& app) {
  platform::TrayIconSpec spec;
  spec.tooltip = tooltip_text(app.config());
  spec.icon = app.config().default_window_icon;
  spec.menu = {
      {.id = "show", .text = "Show"},
      {.separator = true},
      {.id = "quit", .text = "Quit"},
  };
  // The left click is kept free of the menu because handle_tray_icon_event uses it to show the
  // window.
  spec.menu_on_left_click = false;
  spec.on_menu = handle_tray_menu_event;
  spec.on_icon = handle_tray_icon_event;
  return app.create_tray(std::move(spec));
}

void handle_tray_menu_event(platform::App& app, const platform::MenuEvent& event) {
  if (event.id == "show")
    show_main_window(app);
  else if (event.id == "quit")
    app.exit(0);
}

void handle_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event) {
  using E = platform::TrayIconEvent;
  // Only the release counts, so the press before it does not show the window too.
  if (event.kind == E::Kind::Click && event.button == E::Button::Left && event.state == E::State::Up)
    show_main_window(app);
}

void show_main_window(platform::App& app) {
  platform::Window* window = app.window(app.config().window.label);
  // Without a window of that label the request is dropped silently.
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace ve::tray
