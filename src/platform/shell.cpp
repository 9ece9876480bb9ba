/*
 * Implements App, which passes the services' requests on to an attached Desktop, and ShellBuilder,
 * which collects services and hooks and starts them. Until a desktop is attached, events, UI work
 * and exit requests are dropped, while create_tray returns an error. The builder owns the services
 * and App sees the page services as plain pointers, so the builder must outlive their use.
 * initialize_services comes before finish_services, which waits for what the first began.
 */
#include "src/platform/shell.hpp"

namespace ve::platform {

App::App(const config::AppConfiguration& config, std::map<std::type_index, std::shared_ptr<void>> state,
         TaskRuntime& tasks, PageServices page_services)
    : config_(config), state_(std::move(state)), tasks_(tasks), page_services_(std::move(page_services)) {}

PageService* App::page_service(std::string_view name) const {
  auto it = page_services_.find(name);
  return it == page_services_.end() ? nullptr : it->second;
}

void App::emit(std::string_view event, const nlohmann::json& payload) {
  // The replace handler turns invalid UTF-8 in a string into U+FFFD; the default one would throw
  // out of emit.
  if (desktop_) desktop_->emit(event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void App::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  if (desktop_) desktop_->emit(event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::expected<void, std::string> App::create_tray(TrayIconSpec spec) {
  if (!desktop_) return std::unexpected(std::string("no desktop to hold a tray icon"));
  return desktop_->create_tray(*this, std::move(spec));
}

void App::run_on_ui(std::function<void()> fn) {
  if (desktop_) desktop_->run_on_ui(std::move(fn));
}

void App::exit(int status) {
  if (desktop_) desktop_->exit(status);
}

ShellBuilder& ShellBuilder::plugin(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

ShellBuilder& ShellBuilder::core_service(std::unique_ptr<PageService> service) {
  core_services_.push_back(std::move(service));
  return *this;
}

App::PageServices ShellBuilder::page_services() const {
  App::PageServices all;
  for (const auto& s : services_)
    if (auto* page = dynamic_cast<PageService*>(s.get())) all.emplace(std::string(page->name()), page);
  for (const auto& s : core_services_) all.emplace(std::string(s->name()), s.get());
  return all;
}

ShellBuilder& ShellBuilder::invoke_handler(CallHandler handler) {
  // A second call replaces the handler, as setup() does with its hook, whereas on_window_event
  // adds to a list.
  call_handler_ = std::move(handler);
  return *this;
}

ShellBuilder& ShellBuilder::on_window_event(WindowEventListener listener) {
  window_listeners_.push_back(std::move(listener));
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

std::expected<std::optional<int>, std::string> ShellBuilder::initialize_services(App& app) {
  for (auto& service : services_) {
    auto started = service->initialize(app);
    if (!started) return std::unexpected("service " + std::string(service->name()) + " failed: " + started.error());
    // Status 0 ends the start here: later services and all core services stay uninitialized. An
    // empty optional, returned at the end, means that the start goes on.
    if (*started == ServiceStart::ExitSuccess) return std::optional<int>(0);
  }
  for (auto& service : core_services_) {
    // Only failure counts here; the ServiceStart value of a core service is not looked at.
    if (auto started = service->initialize(app); !started)
      return std::unexpected("service " + std::string(service->name()) + " failed: " + started.error());
  }
  return std::optional<int>();
}

std::expected<void, std::string> ShellBuilder::finish_services(App& app) {
  for (auto& service : services_) {
    if (auto done = service->finish_start(app); !done)
      return std::unexpected("service " + std::string(service->name()) + " failed: " + done.error());
  }
  return {};
}

}  // namespace ve::platform
