/*
 * Answers the page's notification commands and shows notifications through libnotify. A notify
 * command is checked on the calling thread, then handed to a task that runs show_notification()
 * and settles the reply, because the bus call blocks. Other callers can use show_notification()
 * directly, without the service. Both the start-up probe and the showing take g_bus_mutex, so they
 * never touch the bus proxy together.
 */
#include "src/platform/desktop/notifications.hpp"

#include <libnotify/notify.h>

#include <mutex>
#include <thread>

#include "config/app_config.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/page_services/page_call.hpp"
#include "src/platform/services.hpp"

namespace ve::platform {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::notifications";

// libnotify keeps one bus proxy for the process and makes it on first use; one
// call at a time keeps two threads from making it at once.
std::mutex g_bus_mutex;

class NotificationService : public PageService {
 public:
  explicit NotificationService(std::string app_name) : app_name_(std::move(app_name)) {}
  std::string_view name() const override { return "notification"; }
  std::expected<ServiceStart, std::string> initialize(App&) override {
    // This comes before the probe thread starts, as libnotify must be initialised before it can
    // ask for the server.
    notify_init(app_name_.c_str());
    // Asking the bus for the daemon can take a moment; start-up does not wait for it.
    std::thread([] {
      // The thread is detached and captures nothing, so it depends on globals alone and not on
      // this service staying alive. A notification sent during the probe waits for this lock.
      std::lock_guard lock(g_bus_mutex);
      if (!notify_get_server_info(nullptr, nullptr, nullptr, nullptr))
        log::warn(kTarget, "no notification daemon is available: desktop notifications are not shown");
    }).detach();
    return ServiceStart::Continue;
  }

  void call(App& app, std::string_view command, const nlohmann::json& args, std::unique_ptr<Reply> reply) override {
    // There is no permission prompt here: both permission commands answer at once, without asking
    // the desktop.
    if (command == "is_permission_granted") return resolve_json(*reply, true);
    if (command == "request_permission") return resolve_json(*reply, "granted");
    if (command != "notify")
      return reject_text(*reply, "notification command " + std::string(command) + " is not supported");

    const PageArgs a(command, args);
    auto options = a.optional_object("options");
    // Two cases are kept apart: a failed result carries its own error text, while a successful but
    // empty one means the options were left out.
    if (!options) return reject_text(*reply, options.error());
    if (!*options) return reject_text(*reply, a.missing("options"));
    const PageArgs o(command, **options);
    auto title = o.text("title");
    if (!title) return reject_text(*reply, title.error());
    // A notification may have a title alone.
    auto body = o.optional("body", decode_text);
    if (!body) return reject_text(*reply, body.error());
    // Shared ownership keeps the task's lambda copyable, which a captured unique_ptr would not.
    // The title and body are moved or copied in, since args may be gone when the task runs.
    std::shared_ptr<Reply> r(std::move(reply));
    app.tasks().spawn("desktop notification", [title = std::move(*title), body = body->value_or(""), r] {
      if (auto shown = show_notification(title, body); !shown) return reject_text(*r, shown.error());
      resolve_json(*r, nullptr);
    });
  }

 private:
  std::string app_name_;
};

}  // namespace

std::expected<void, std::string> show_notification(std::string_view title, std::string_view body) {
  std::lock_guard lock(g_bus_mutex);
  // A caller may get here before the service has initialised libnotify; the product name is then
  // used. An earlier notify_init() keeps its own name.
  if (!notify_is_initted()) notify_init(std::string(config::product_name).c_str());
  // A string_view need not end in a zero byte, but libnotify takes C strings, hence the copies.
  const std::string t(title), b(body);
  NotifyNotification* n = notify_notification_new(t.c_str(), b.empty() ? nullptr : b.c_str(), nullptr);
  GError* error = nullptr;
  const gboolean shown = notify_notification_show(n, &error);
  g_object_unref(n);
  if (shown) return {};
  std::string text = "the notification could not be shown";
  if (error) {
    // Removes the D-Bus error name that GLib puts before the message, leaving text fit for the
    // user. The message is copied before the error that owns it is freed.
    g_dbus_error_strip_remote_error(error);
    text = error->message;
    g_error_free(error);
  }
  return std::unexpected(text);
}

std::unique_ptr<PageService> make_notification_service(std::string app_name) {
  return std::make_unique<NotificationService>(std::move(app_name));
}

}  // namespace ve::platform
