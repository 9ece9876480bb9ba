#include "src/platform/gtk/gtk.ui_thread.hpp"

#include <glib.h>

namespace ve::platform::gtk {
namespace {

gboolean run_once(gpointer p) {
  (*static_cast<std::function<void()>*>(p))();
  return G_SOURCE_REMOVE;
}

void drop(gpointer p) { delete static_cast<std::function<void()>*>(p); }

}  // namespace

void invoke_on_ui(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(fn)), drop);
}

void queue_on_ui(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(fn)), drop);
}

}  // namespace ve::platform::gtk
