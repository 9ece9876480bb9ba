// The program's start: the shell's services in their fixed order, the shared
// state, the handlers and the start-up hook.
#pragma once
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "src/platform/shell.hpp"

namespace ve::lib {

// One service per slot, in the order the shell starts them.
struct ShellServices {
  std::unique_ptr<platform::Service> log_writer, dialog, updater, notifications, single_instance, sql, http, store,
      opener, credentials;
};

// What the start-up hook starts after the tray icon; filled by the background
// subsystems as they land.
struct BackgroundStarts {
  std::function<std::expected<void, std::string>(platform::App&)> create_tray;
  std::function<void(platform::AppHandle)> start_worker;
  std::function<void(platform::AppHandle)> start_watcher;
};

// The real services of this desktop.
ShellServices make_shell_services(const config::AppConfiguration& config);

// Registers services, state, handlers and the hook on the builder, in order.
void assemble_shell(platform::ShellBuilder& builder, ShellServices services, BackgroundStarts starts);

// The start-up hook: the tray icon first (its failure stops the start), then
// the worker and the watcher, neither waited for.
std::expected<void, std::string> setup_app(platform::App& app, const BackgroundStarts& starts);

BackgroundStarts default_background_starts();

}  // namespace ve::lib
