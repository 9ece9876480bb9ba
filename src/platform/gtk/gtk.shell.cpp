// ShellBuilder::run on GTK: services first (a second launch ends there), then
// the window, the start-up hook once the loop runs, and the loop itself.
#include <gtk/gtk.h>

#include <thread>

#include "build_settings.hpp"
#include "src/platform/command_line.hpp"
#include "src/platform/desktop/compositing.hpp"
#include "src/platform/gtk/gtk.main_window.hpp"
#include "src/platform/gtk/gtk.tray.hpp"
#include "src/platform/gtk/gtk.ui_thread.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/shell.hpp"

namespace ve::platform {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::shell";

class GtkDesktop : public Desktop {
 public:
  explicit GtkDesktop(std::string main_label) : main_label_(std::move(main_label)) {}

  Window* window(std::string_view label) override { return (main_ && label == main_label_) ? main_.get() : nullptr; }
  std::expected<void, std::string> create_tray(App& app, TrayIconSpec spec) override {
    return gtk::create_status_icon(app, std::move(spec));
  }
  void run_on_ui(std::function<void()> fn) override { gtk::invoke_on_ui(std::move(fn)); }
  void emit(std::string_view event, std::string payload_json) override {
    gtk::invoke_on_ui([this, event = std::string(event), payload = std::move(payload_json)] {
      if (main_) main_->emit(event, payload);
    });
  }
  void exit(int status) override {
    gtk::invoke_on_ui([this, status] {
      exit_status_ = status;
      gtk_main_quit();
    });
  }

  void open_main_window(App& app, const ShellBuilder& builder, bool automation) {
    main_ = std::make_unique<gtk::MainWindow>(app, builder, gtk::MainWindow::Options{automation});
    main_->load_page();
  }
  int exit_status() const { return exit_status_; }

 private:
  std::string main_label_;
  std::unique_ptr<gtk::MainWindow> main_;
  int exit_status_ = 0;
};

}  // namespace

std::expected<int, ShellError> ShellBuilder::run(const config::AppConfiguration& config) {
  // Sets WebKit's switch in the environment, so it must come before any other thread.
  apply_compositing_choice();
  // Poll loops and watchers never return, so the runtime is never joined: its
  // tasks end with the process.
  auto& tasks = *new TaskRuntime(std::max(4u, std::thread::hardware_concurrency()));
  auto app = std::make_shared<App>(config, take_state(), tasks, page_services());

  auto started = initialize_services(*app);
  if (!started) return std::unexpected(ShellError{ShellError::Kind::Startup, started.error()});
  if (*started) return **started;

  if (!gtk_init_check(nullptr, nullptr))
    return std::unexpected(ShellError{ShellError::Kind::Startup, "cannot open the display"});
  bool automation = build::automation_allowed && has_switch("--automation");
  GtkDesktop desktop(config.window.label);
  app->attach_desktop(&desktop);
  desktop.open_main_window(*app, *this, automation);
  // The database's migrations ran while WebKit started its processes; the page
  // calls in once the loop runs, after this.
  if (auto ready = finish_services(*app); !ready) {
    app->attach_desktop(nullptr);
    return std::unexpected(ShellError{ShellError::Kind::Startup, ready.error()});
  }

  std::optional<std::string> setup_error;
  if (setup_hook_) {
    gtk::invoke_on_ui([&] {
      if (auto done = setup_hook_(*app); !done) {
        setup_error = done.error();
        gtk_main_quit();
      }
    });
  }
  gtk_main();
  app->attach_desktop(nullptr);
  if (setup_error) return std::unexpected(ShellError{ShellError::Kind::SetupHook, *setup_error});
  log::info(kTarget, "exiting");
  return desktop.exit_status();
}

}  // namespace ve::platform
