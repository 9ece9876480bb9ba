/*
 * Puts an icon with a menu in the system tray and passes clicks and menu choices to the callbacks
 * of the given spec. create_status_icon allocates one StatusIcon and hands it as user data to the
 * signal handlers and the timer, which find the app, the callbacks and the menu through it. The
 * record has to stay alive as long as those handlers can run.
 */
#include "src/platform/gtk/gtk.tray.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is the one tray API that reports the
// left button's release and leaves the right button to the menu. It can go when
// the desktop's StatusNotifier hosts report plain clicks.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <gtk/gtk.h>

#include "src/platform/log/log.hpp"

namespace ve::platform::gtk {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::tray";
constexpr guint kEmbedCheckSeconds = 3;

struct StatusIcon {
  App* app;
  TrayIconSpec spec;
  GtkStatusIcon* icon = nullptr;
  GtkWidget* menu = nullptr;
};

// GDK numbers the buttons 1 left, 2 middle, 3 right; any other number, such as 8, counts as left
// too.
TrayIconEvent::Button button_of(guint button) {
  if (button == 3) return TrayIconEvent::Button::Right;
  if (button == 2) return TrayIconEvent::Button::Middle;
  return TrayIconEvent::Button::Left;
}

gboolean on_button(GtkStatusIcon*, GdkEventButton* e, gpointer data) {
  auto* tray = static_cast<StatusIcon*>(data);
  TrayIconEvent event;
  // For a double click GDK also sends the ordinary presses, so the callback gets Click events
  // besides the DoubleClick.
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) {
    event.kind = TrayIconEvent::Kind::DoubleClick;
  } else {
    event.kind = TrayIconEvent::Kind::Click;
    event.state = e->type == GDK_BUTTON_RELEASE ? TrayIconEvent::State::Up : TrayIconEvent::State::Down;
  }
  event.button = button_of(e->button);
  if (tray->spec.on_icon) tray->spec.on_icon(*tray->app, event);
  // The menu opens on the plain press alone, so the release or the double-click event of the same
  // gesture does not pop it up again.
  if (event.button == TrayIconEvent::Button::Right && e->type == GDK_BUTTON_PRESS)
    gtk_menu_popup_at_pointer(GTK_MENU(tray->menu), reinterpret_cast<GdkEvent*>(e));
  else if (tray->spec.menu_on_left_click && event.button == TrayIconEvent::Button::Left && e->type == GDK_BUTTON_PRESS)
    gtk_menu_popup_at_pointer(GTK_MENU(tray->menu), reinterpret_cast<GdkEvent*>(e));
  return TRUE;
}

// Runs once, some seconds after creation, because a tray takes the icon in asynchronously and an
// immediate check could report it missing too early.
gboolean check_embedded(gpointer data) {
  auto* tray = static_cast<StatusIcon*>(data);
  if (!gtk_status_icon_is_embedded(tray->icon))
    log::warn(kTarget, "no system tray is available: the tray icon is not shown");
  return G_SOURCE_REMOVE;
}

}  // namespace

std::expected<void, std::string> create_status_icon(App& app, TrayIconSpec spec) {
  auto* tray = new StatusIcon{&app, std::move(spec)};
  tray->menu = gtk_menu_new();
  for (const auto& entry : tray->spec.menu) {
    GtkWidget* item =
        entry.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(entry.text.c_str());
    if (!entry.separator) {
      // The item owns this copy of the id and frees it when destroyed; the activate handler reads
      // it back to tell which entry was chosen.
      g_object_set_data_full(G_OBJECT(item), "ve-id", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer data) {
                         auto* t = static_cast<StatusIcon*>(data);
                         MenuEvent event{static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "ve-id"))};
                         if (t->spec.on_menu) t->spec.on_menu(*t->app, event);
                       }),
                       tray);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu), item);
  }
  gtk_widget_show_all(tray->menu);

  const auto& px = tray->spec.icon;
  // The pixbuf does not copy the pixels but reads them from tray->spec.icon, so that array must
  // stay in place. At four bytes a pixel (RGBA) a row is icon_size * 4 bytes long.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(px.data(), GDK_COLORSPACE_RGB, TRUE, 8, config::icon_size,
                                               config::icon_size, config::icon_size * 4, nullptr, nullptr);
  tray->icon = gtk_status_icon_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  if (!tray->icon) return std::unexpected(std::string("the tray icon could not be created"));
  gtk_status_icon_set_tooltip_text(tray->icon, tray->spec.tooltip.c_str());
  gtk_status_icon_set_title(tray->icon, tray->spec.tooltip.c_str());
  g_signal_connect(tray->icon, "button-press-event", G_CALLBACK(on_button), tray);
  g_signal_connect(tray->icon, "button-release-event", G_CALLBACK(on_button), tray);
  gtk_status_icon_set_visible(tray->icon, TRUE);
  // Without a tray host the program runs on; say so once.
  g_timeout_add_seconds(kEmbedCheckSeconds, check_embedded, tray);
  return {};
}

}  // namespace ve::platform::gtk
