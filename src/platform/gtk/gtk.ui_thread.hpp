// Hands work to the GTK main loop from any thread (runs at once when called from the
// loop itself).
#pragma once
#include <functional>

namespace ve::platform::gtk {

void invoke_on_ui(std::function<void()> fn);

}  // namespace ve::platform::gtk
