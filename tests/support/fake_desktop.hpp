// An in-process desktop for logic tests: records what the code asks of the window,
// the tray and the event loop.
#pragma once
#include <string>
#include <vector>

#include "src/platform/shell.hpp"

namespace ve::testing {

class RecordingWindow : public platform::Window {
 public:
  std::string_view label() const override { return "main"; }
  std::expected<void, std::string> unminimize() override { return record("unminimize"); }
  std::expected<void, std::string> show() override { return record("show"); }
  std::expected<void, std::string> set_focus() override { return record("focus"); }
  std::expected<void, std::string> hide() override { return record("hide"); }

  std::vector<std::string> calls;
  bool fail_every_request = false;

 private:
  std::expected<void, std::string> record(std::string what) {
    calls.push_back(std::move(what));
    if (fail_every_request) return std::unexpected(std::string("refused"));
    return {};
  }
};

class FakeDesktop : public platform::Desktop {
 public:
  platform::Window* window(std::string_view label) override { return has_window && label == "main" ? &main : nullptr; }
  std::expected<void, std::string> create_tray(platform::App&, platform::TrayIconSpec spec) override {
    if (tray_error) return std::unexpected(*tray_error);
    tray = std::move(spec);
    return {};
  }
  void run_on_ui(std::function<void()> fn) override { fn(); }
  void emit(std::string_view event, std::string payload_json) override {
    events.emplace_back(std::string(event), std::move(payload_json));
  }
  void exit(int status) override { exit_status = status; }

  std::vector<std::pair<std::string, std::string>> events;

  RecordingWindow main;
  bool has_window = true;
  std::optional<std::string> tray_error;
  std::optional<platform::TrayIconSpec> tray;
  std::optional<int> exit_status;
};

// An App over the fake desktop with the built-in configuration, the given shared
// state and as many task threads as a test needs running side by side.
struct FakeApp {
  using State = std::map<std::type_index, std::shared_ptr<void>>;

  FakeApp(State state = {}, unsigned task_threads = 1)
      : config(config::build_app_configuration(empty_assets)), tasks(task_threads) {
    app = std::make_shared<platform::App>(config, std::move(state), tasks);
    app->attach_desktop(&desktop);
  }

  template <class T>
  static State::value_type managed(std::shared_ptr<T> value) {
    return {typeid(T), std::move(value)};
  }

  config::AssetTable empty_assets{};
  config::AppConfiguration config;
  platform::TaskRuntime tasks;
  FakeDesktop desktop;
  platform::AppHandle app;
};

}  // namespace ve::testing
