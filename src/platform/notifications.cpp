/*
 * Registers the program with libnotify at start-up and probes for a notification daemon on a
 * separate thread. A missing daemon is only logged; start-up continues either way.
 */
#include <libnotify/notify.h>

#include <thread>

#include "src/platform/log.hpp"
#include "src/platform/services.hpp"

namespace ve::platform {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::notifications";

class NotificationService : public Service {
 public:
  explicit NotificationService(std::string app_name) : app_name_(std::move(app_name)) {}
  std::string_view name() const override { return "notification"; }
  std::expected<ServiceStart, std::string> initialize(App&) override {
    notify_init(app_name_.c_str());
    // Asking the bus for the daemon can take a moment; start-up does not wait for it.
    std::thread([] {
      // The null pointers discard the daemon's details; success alone is wanted. The thread
      // captures nothing, so it may outlive the service.
      if (!notify_get_server_info(nullptr, nullptr, nullptr, nullptr))
        log::warn(kTarget, "no notification daemon is available: desktop notifications are not shown");
    }).detach();
    return ServiceStart::Continue;
  }

 private:
  std::string app_name_;
};

}  // namespace

std::unique_ptr<Service> make_notification_service(std::string app_name) {
  return std::make_unique<NotificationService>(std::move(app_name));
}

}  // namespace ve::platform
