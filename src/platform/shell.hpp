// The desktop shell as the system's code sees it: services started in order,
// shared state by type, one window, a tray icon, a bridge for the page's calls.
// The GTK/WebKit side lives in src/platform/gtk and is reached only through this.
#pragma once
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "src/platform/runtime/task_runtime.hpp"

namespace ve::platform {

class App;
using AppHandle = std::shared_ptr<App>;

// What a service's start asks of the shell.
enum class ServiceStart { Continue, ExitSuccess };

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  virtual std::expected<ServiceStart, std::string> initialize(App& app) = 0;
  // Waits for start-up work that initialize began and left running while the
  // window opens; the page calls in only after it. An error ends the start.
  virtual std::expected<void, std::string> finish_start(App&) { return {}; }
};

// A reply to one call of the page; answered once, from any thread. An unanswered
// reply rejects its call when it is destroyed.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void resolve(std::string json) = 0;
  virtual void reject(std::string json) = 0;
};

// A shell service the page reaches by "plugin:<name()>|<command>", once the access
// list has let the call through. Called on the UI thread; may answer later from
// any thread.
class PageService : public Service {
 public:
  virtual void call(App& app, std::string_view command, const nlohmann::json& args, std::unique_ptr<Reply> reply) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;
  virtual std::expected<void, std::string> unminimize() = 0;
  virtual std::expected<void, std::string> show() = 0;
  virtual std::expected<void, std::string> set_focus() = 0;
  virtual std::expected<void, std::string> hide() = 0;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Other };
  Kind kind = Kind::Other;
  std::function<void()> prevent_close;  // set for CloseRequested
};

struct MenuEvent {
  std::string id;
};

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class State { Down, Up };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  State state = State::Up;
};

struct TrayMenuEntry {
  std::string id;  // empty for a separator
  std::string text;
  bool separator = false;
};

struct TrayIconSpec {
  std::string tooltip;
  config::IconPixels icon{};
  std::vector<TrayMenuEntry> menu;
  bool menu_on_left_click = false;
  std::function<void(App&, const MenuEvent&)> on_menu;
  std::function<void(App&, const TrayIconEvent&)> on_icon;
};

using CallHandler = std::function<void(App&, std::string name, std::string args_json, std::unique_ptr<Reply>)>;
using WindowEventListener = std::function<void(Window&, WindowEvent&)>;
using SetupHook = std::function<std::expected<void, std::string>(App&)>;

// What the real desktop (or a test's fake) provides to the App.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual Window* window(std::string_view label) = 0;
  virtual std::expected<void, std::string> create_tray(App& app, TrayIconSpec spec) = 0;
  virtual void run_on_ui(std::function<void()> fn) = 0;
  // Sends an event to every window's page; from any thread.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
  virtual void exit(int status) = 0;
};

class App : public std::enable_shared_from_this<App> {
 public:
  using PageServices = std::map<std::string, PageService*, std::less<>>;
  App(const config::AppConfiguration& config, std::map<std::type_index, std::shared_ptr<void>> state,
      TaskRuntime& tasks, PageServices page_services = {});

  const config::AppConfiguration& config() const { return config_; }
  AppHandle handle() { return shared_from_this(); }

  // Throws for a type that was never managed: a programming error.
  template <class T>
  T& state() {
    if (T* found = find_state<T>()) return *found;
    throw std::logic_error(std::string("state not managed: ") + typeid(T).name());
  }

  // The managed value of that type, or null where a caller can report its absence.
  template <class T>
  T* find_state() {
    auto it = state_.find(typeid(T));
    return it == state_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  TaskRuntime& tasks() { return tasks_; }
  Window* window(std::string_view label) { return desktop_ ? desktop_->window(label) : nullptr; }
  std::expected<void, std::string> create_tray(TrayIconSpec spec);
  void run_on_ui(std::function<void()> fn);
  void emit(std::string_view event, const nlohmann::json& payload);
  // Keeps the payload's members in the order they were added.
  void emit(std::string_view event, const nlohmann::ordered_json& payload);
  void exit(int status);
  // The page service of that name, or null.
  PageService* page_service(std::string_view name) const;

  void attach_desktop(Desktop* desktop) { desktop_ = desktop; }

 private:
  const config::AppConfiguration& config_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
  TaskRuntime& tasks_;
  PageServices page_services_;
  Desktop* desktop_ = nullptr;
};

// Why the shell could not run: a service or the window failed to start, or the
// start-up hook returned an error.
struct ShellError {
  enum class Kind { Startup, SetupHook };
  Kind kind = Kind::Startup;
  std::string message;
};

class ShellBuilder {
 public:
  // A service started in registration order at start-up.
  ShellBuilder& plugin(std::unique_ptr<Service> service);
  // A page service built into the shell (application information, events): no
  // place in the start-up order, started after the others.
  ShellBuilder& core_service(std::unique_ptr<PageService> service);

  template <class T>
  ShellBuilder& manage(std::shared_ptr<T> value) {
    if (!state_.emplace(typeid(T), std::move(value)).second)
      throw std::logic_error(std::string("state for type ") + typeid(T).name() + " is already managed");
    state_order_.emplace_back(typeid(T));
    return *this;
  }

  ShellBuilder& invoke_handler(CallHandler handler);
  ShellBuilder& on_window_event(WindowEventListener listener);
  ShellBuilder& setup(SetupHook hook);

  // Starts the services in registration order; stops at the first that fails or
  // asks the process to end. Returns the exit status when the process must end.
  std::expected<std::optional<int>, std::string> initialize_services(App& app);
  // Waits for the work the services' starts left running; the first error.
  std::expected<void, std::string> finish_services(App& app);

  // Builds the application from the configuration and runs the event loop;
  // the exit status of the loop, or the error that kept it from running.
  std::expected<int, ShellError> run(const config::AppConfiguration& config);

  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }
  // Every page service by name, ordered and built-in alike.
  App::PageServices page_services() const;
  const std::vector<std::type_index>& state_order() const { return state_order_; }
  std::map<std::type_index, std::shared_ptr<void>> take_state() { return std::move(state_); }
  const CallHandler& call_handler() const { return call_handler_; }
  const std::vector<WindowEventListener>& window_listeners() const { return window_listeners_; }
  const SetupHook& setup_hook() const { return setup_hook_; }

 private:
  CallHandler call_handler_;
  std::vector<WindowEventListener> window_listeners_;
  SetupHook setup_hook_;
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<std::unique_ptr<PageService>> core_services_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
  std::vector<std::type_index> state_order_;
};

}  // namespace ve::platform
