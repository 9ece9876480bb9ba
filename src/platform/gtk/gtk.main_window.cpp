/*
 * Builds the application's GTK window around one WebKit view and carries events between native
 * code and the page. The constructor sets up the window, the view, its page restrictions and the
 * bridge, but loads nothing; load_page() starts the page afterwards. Events reach the page as
 * script run in the view, while a close request goes from GTK to the builder's listeners, which
 * may stop it. The GTK and WebKit calls belong on the UI thread.
 */
#include "src/platform/gtk/gtk.main_window.hpp"

#include <nlohmann/json.hpp>

#include "src/platform/gtk/gtk.bridge.hpp"
#include "src/platform/gtk/gtk.web_context.hpp"

namespace ve::platform::gtk {

MainWindow::MainWindow(App& app, const ShellBuilder& builder, Options options)
    : app_(app), builder_(builder), label_(app.config().window.label) {
  const auto& ws = app.config().window;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), ws.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), ws.width, ws.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), ws.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window_), ws.decorations);
  gtk_window_set_deletable(GTK_WINDOW(window_), ws.closable);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), ws.focus);
  if (ws.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  apply_icon();

  WebKitWebContext* context = shared_web_context(app, options.automation);
  WebKitUserContentManager* content = webkit_user_content_manager_new();

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, app.config().dev_tools);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, app.config().dev_tools);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  keep_settings_off_the_network(settings);

  // The context, content manager and automation flag can be set only while the view is being
  // constructed, so they are passed here rather than through setters.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "settings", settings, "is-controlled-by-automation",
                                       options.automation ? TRUE : FALSE, nullptr));
  // The view holds its own references to both, so ours are dropped.
  g_object_unref(settings);
  g_object_unref(content);
  keep_view_on_own_pages(view_);
  // The bridge keeps the addresses of the app, builder and view, so these must outlive its
  // handler. It is installed before load_page(), so the page's first script can already call it.
  install_bridge(app, builder, view_);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The handler receives this object's address, so the object must not move while the window
  // exists.
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  // A WebDriver session closes its window when it ends; for a window that only
  // hides, that means the end of the test run.
  if (options.automation)
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer a) { static_cast<App*>(a)->exit(0); }),
                     &app_);
}

MainWindow::~MainWindow() {
  // GTK itself holds a toplevel window until it is destroyed, so dropping a reference would not be
  // enough. The view goes with it as its child.
  if (window_) gtk_widget_destroy(window_);
}

void MainWindow::load_page() {
  // Shown first: starting the load launches WebKit's processes and holds this
  // thread for a while, and the window need not wait for that.
  if (app_.config().window.visible) gtk_widget_show_all(window_);
  // The slash is added here, so a configured url of "index.html" becomes the origin followed by
  // "/index.html".
  std::string uri = std::string(page_origin) + "/" + app_.config().window.url;
  webkit_web_view_load_uri(view_, uri.c_str());
}

void MainWindow::emit(const std::string& event, const std::string& payload_json) {
  // The payload is pasted in as script source and must be valid JSON; the event name is quoted by
  // dump(). Event "done" with payload {"n":1} calls window.__veEmit("done",{"n":1}). Until the
  // page has defined that function, the event is dropped.
  std::string script = "window.__veEmit && window.__veEmit(" + nlohmann::json(event).dump() + "," + payload_json + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void MainWindow::apply_icon() {
  const auto& px = app_.config().default_window_icon;
  // The pixels are borrowed, not copied, so the configuration must outlive the icon. They are read
  // as RGBA, four bytes a pixel with no padding between rows.
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(px.data(), GDK_COLORSPACE_RGB, TRUE, 8, config::icon_size,
                                             config::icon_size, config::icon_size * 4, nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window_), icon);
  g_object_unref(icon);
}

gboolean MainWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  bool prevented = false;
  // The callback refers to a local variable, so a listener must call it before returning and must
  // not keep it.
  WindowEvent event{WindowEvent::Kind::CloseRequested, [&prevented] { prevented = true; }};
  // Every listener is told, even after one has prevented the close.
  for (const auto& listener : w->builder_.window_listeners()) listener(*w, event);
  // TRUE stops GTK's default handling, which would destroy the window.
  return prevented ? TRUE : FALSE;
}

std::expected<void, std::string> MainWindow::unminimize() {
  gtk_window_deiconify(GTK_WINDOW(window_));
  return {};
}

std::expected<void, std::string> MainWindow::show() {
  // Shows the view as well, which matters when load_page() left a window configured as not visible
  // unshown.
  gtk_widget_show_all(window_);
  return {};
}

std::expected<void, std::string> MainWindow::set_focus() {
  gtk_window_present(GTK_WINDOW(window_));
  return {};
}

std::expected<void, std::string> MainWindow::hide() {
  // Hiding destroys nothing: the view keeps its page, and show() brings it back.
  gtk_widget_hide(window_);
  return {};
}

}  // namespace ve::platform::gtk
