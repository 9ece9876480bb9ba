/*
 * Turns a close request into hiding the window, and a second launch into showing the main window.
 */
#include "src/lib/window_events.hpp"

#include "src/tray/tray.hpp"

namespace ve::lib {

void hide_window_on_close(platform::Window& window, platform::WindowEvent& event) {
  if (event.kind != platform::WindowEvent::Kind::CloseRequested) return;
  // Without this the close would go ahead despite the hide.
  event.prevent_close();
  (void)window.hide();
}

void handle_second_instance(platform::App& app, const platform::SecondLaunch&) { tray::show_main_window(app); }

}  // namespace ve::lib
