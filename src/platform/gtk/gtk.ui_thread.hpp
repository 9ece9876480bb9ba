// Hands work to the GTK main loop from any thread.
#pragma once
#include <functional>

namespace ve::platform::gtk {

// Runs at once when already on the UI thread, or where no loop runs yet and none holds it.
void invoke_on_ui(std::function<void()> fn);

// Always runs from the main loop, on the UI thread, never at once.
void queue_on_ui(std::function<void()> fn);

}  // namespace ve::platform::gtk
