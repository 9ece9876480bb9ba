// invoke NAME 'JSON': runs one page call through the real router, services and
// dispatcher without a window, in whatever HOME the caller sets, and prints
// "resolve <json>" or "reject <json>". Not shipped; tests and checks use it.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

#include "config/app_config.hpp"
#include "config/page_assets.hpp"
#include "src/lib/page_calls.hpp"
#include "src/lib/startup.hpp"
#include "src/platform/log/log_writer.hpp"

namespace {

using namespace ve;

struct Outcome {
  bool resolved;
  std::string json;
};

// The event loop of a window-less shell: the main thread runs what is posted to it.
class HeadlessDesktop : public platform::Desktop {
 public:
  platform::Window* window(std::string_view) override { return nullptr; }
  std::expected<void, std::string> create_tray(platform::App&, platform::TrayIconSpec) override { return {}; }
  void run_on_ui(std::function<void()> fn) override {
    post([fn = std::move(fn)] { fn(); });
  }
  void emit(std::string_view event, std::string payload) override {
    std::printf("event %.*s %s\n", static_cast<int>(event.size()), event.data(), payload.c_str());
  }
  void exit(int) override {}

  void post(std::function<void()> fn) {
    std::lock_guard g(m_);
    queue_.push_back(std::move(fn));
    cv_.notify_all();
  }
  void finish(Outcome o) {
    std::lock_guard g(m_);
    outcome_ = std::move(o);
    cv_.notify_all();
  }
  Outcome loop() {
    std::unique_lock g(m_);
    while (!outcome_) {
      cv_.wait(g, [&] { return outcome_ || !queue_.empty(); });
      while (!queue_.empty()) {
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        g.unlock();
        fn();
        g.lock();
      }
    }
    return *outcome_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::optional<Outcome> outcome_;
};

class PrintingReply : public platform::Reply {
 public:
  explicit PrintingReply(HeadlessDesktop& d) : desktop_(d) {}
  ~PrintingReply() override {
    if (!answered_) desktop_.finish({false, "\"the call ended without an answer\""});
  }
  void resolve(std::string json) override { answer(true, std::move(json)); }
  void reject(std::string json) override { answer(false, std::move(json)); }

 private:
  void answer(bool ok, std::string json) {
    if (answered_) return;
    answered_ = true;
    desktop_.finish({ok, std::move(json)});
  }
  HeadlessDesktop& desktop_;
  bool answered_ = false;
};

// As the app itself does: flush what was written, then leave without running
// destructors under the feet of the services' threads.
[[noreturn]] void leave(int status) {
  log::close_log_writer();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: invoke NAME ['JSON arguments']\n");
    return 2;
  }
  std::string name = argv[1];
  std::string args = argc == 3 ? argv[2] : "{}";

  auto config = config::build_app_configuration(config::kPageAssets);
  platform::ShellBuilder builder;
  lib::assemble_shell(builder, lib::make_shell_services(config), {});
  platform::TaskRuntime tasks(4);
  auto app = std::make_shared<platform::App>(config, builder.take_state(), tasks, builder.page_services());
  HeadlessDesktop desktop;
  app->attach_desktop(&desktop);
  auto started = builder.initialize_services(*app);
  if (!started) {
    std::fprintf(stderr, "start-up failed: %s\n", started.error().c_str());
    leave(101);
  }
  if (*started) {
    std::fprintf(stderr, "another instance runs in this HOME\n");
    leave(3);
  }
  if (auto ready = builder.finish_services(*app); !ready) {
    std::fprintf(stderr, "start-up failed: %s\n", ready.error().c_str());
    leave(101);
  }
  desktop.post([&] { lib::route_page_call(*app, name, args, std::make_unique<PrintingReply>(desktop)); });
  Outcome outcome = desktop.loop();
  std::printf("%s %s\n", outcome.resolved ? "resolve" : "reject", outcome.json.c_str());
  leave(0);
}
