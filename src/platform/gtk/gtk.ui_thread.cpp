#include "src/platform/gtk/gtk.ui_thread.hpp"

#include <glib.h>

namespace ve::platform::gtk {

void invoke_on_ui(std::function<void()> fn) {
  if (g_main_context_is_owner(g_main_context_default())) return fn();
  // Not g_main_context_invoke: before the loop runs (or between its runs) that takes
  // the free context and runs the work at once on the calling thread, off the UI thread.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace ve::platform::gtk
