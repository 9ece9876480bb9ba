/*
 * Builds three kinds of start-up service: one that does nothing at start, one that opens the log
 * and writes the page's lines to it, and one that keeps a single instance running. The last two
 * decide by the same InstanceLock whether this launch is the primary one. A primary launch may
 * rotate the logs and listens for later launches; any other leaves the logs unrotated, forwards
 * its arguments and ends the start with ExitSuccess.
 */
#include "src/platform/services.hpp"

#include <unistd.h>

#include <optional>
#include <thread>

#include "src/platform/command_line.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

class StatelessService : public Service {
 public:
  explicit StatelessService(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

 private:
  std::string name_;
};

// The page's levels: 1 Trace, 2 Debug, 3 Info, 4 Warn, 5 Error.
std::optional<log::Level> page_level(std::uint32_t level) {
  static constexpr log::Level kLevels[] = {log::Level::Trace, log::Level::Debug, log::Level::Info, log::Level::Warn,
                                           log::Level::Error};
  // Checked before the subtraction because level - 1 is the index: 1 reads Trace at index 0 and 5
  // reads Error at index 4, while 0 would wrap round to a huge index.
  if (level < 1 || level > 5) return std::nullopt;
  return kLevels[level - 1];
}

class LogWriterService : public PageService {
 public:
  LogWriterService(log::LogWriterConfig config, std::shared_ptr<InstanceLock> lock)
      : config_(std::move(config)), lock_(std::move(lock)) {}
  std::string_view name() const override { return "log"; }
  std::expected<ServiceStart, std::string> initialize(App&) override {
    auto primary = lock_->is_primary();
    if (!primary) return std::unexpected(primary.error());
    // Rotation needs both the configured wish and the primary role, and must be settled before the
    // writer opens with this config.
    config_.rotate_at_open = config_.rotate_at_open && *primary;
    if (auto opened = log::open_log_writer(config_); !opened) return std::unexpected(opened.error());
    return ServiceStart::Continue;
  }

  void call(App&, std::string_view command, const nlohmann::json& args, std::unique_ptr<Reply> reply) override {
    // Each failed check rejects and returns at once, so the reply gets one answer and nothing is
    // logged unless command, level and message all hold.
    if (command != "log") return reject_text(*reply, "log command " + std::string(command) + " is not supported");
    const PageArgs a(command, args);
    auto level = a.u32("level");
    if (!level) return reject_text(*reply, level.error());
    auto mapped = page_level(*level);
    if (!mapped) return reject_text(*reply, "invalid log level " + std::to_string(*level) + ": expected 1 to 5");
    auto message = a.text("message");
    if (!message) return reject_text(*reply, message.error());
    log::write(*mapped, kPageLogTarget, *message);
    resolve_json(*reply, nullptr);
  }

 private:
  log::LogWriterConfig config_;
  std::shared_ptr<InstanceLock> lock_;
};

class SingleInstanceService : public Service {
 public:
  SingleInstanceService(std::shared_ptr<InstanceLock> lock, SecondLaunchHandler handler)
      : lock_(std::move(lock)), handler_(std::move(handler)) {}
  std::string_view name() const override { return "single-instance"; }
  std::expected<ServiceStart, std::string> initialize(App& app) override {
    auto primary = lock_->is_primary();
    if (!primary) return std::unexpected(primary.error());
    if (!*primary) {
      char cwd[4096];
      // getcwd gives null when the directory cannot be read or its path does not fit the buffer;
      // the launch is then forwarded with an empty directory.
      SecondLaunch launch{command_line_arguments(), getcwd(cwd, sizeof cwd) ? cwd : ""};
      // A failed hand-over is an error rather than a success, so a launch whose arguments were not
      // delivered does not end with status 0.
      if (auto sent = forward_to_running_instance(lock_->dir(), launch); !sent) return std::unexpected(sent.error());
      return ServiceStart::ExitSuccess;
    }
    // The callback goes through run_on_ui instead of calling the handler directly. It copies the
    // handler but holds app by reference, so app has to outlive the listener and whatever it has
    // queued.
    auto listener = SecondLaunchListener::start(lock_->dir(), [&app, handler = handler_](SecondLaunch launch) {
      app.run_on_ui([&app, handler, launch = std::move(launch)] { handler(app, launch); });
    });
    if (!listener) return std::unexpected(listener.error());
    // Kept as a member so that the listener lives as long as the service, not just for this call.
    listener_ = std::move(*listener);
    return ServiceStart::Continue;
  }

 private:
  std::shared_ptr<InstanceLock> lock_;
  SecondLaunchHandler handler_;
  std::unique_ptr<SecondLaunchListener> listener_;
};

}  // namespace

std::unique_ptr<Service> make_stateless_service(std::string name) {
  return std::make_unique<StatelessService>(std::move(name));
}

std::unique_ptr<PageService> make_log_writer_service(log::LogWriterConfig config, std::shared_ptr<InstanceLock> lock) {
  return std::make_unique<LogWriterService>(std::move(config), std::move(lock));
}

std::unique_ptr<Service> make_single_instance_service(std::shared_ptr<InstanceLock> lock,
                                                      SecondLaunchHandler on_second_launch) {
  return std::make_unique<SingleInstanceService>(std::move(lock), std::move(on_second_launch));
}

}  // namespace ve::platform
