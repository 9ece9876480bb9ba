// The window and second-launch handlers installed on the shell.
#pragma once
#include "src/platform/desktop/single_instance.hpp"
#include "src/platform/shell.hpp"

namespace ve::lib {

// A close request hides the window: the program lives on in the tray.
void hide_window_on_close(platform::Window& window, platform::WindowEvent& event);

// A second launch brings the running window forward; its arguments are ignored.
void handle_second_instance(platform::App& app, const platform::SecondLaunch& launch);

}  // namespace ve::lib
