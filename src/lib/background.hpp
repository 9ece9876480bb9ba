// The two background starts of the shell: the worker, which runs the poll loop of
// the configured pharmacy system, and the watcher dispatcher, which runs that
// system's folder watcher. Both read the settings when they start, report only in
// the log, and are started again by the commands restart_worker and
// restart_watcher; each start replaces what the previous one started.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "src/platform/shell.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/watcher/folder_watchers.hpp"

namespace ve::lib {

// What the starts read and what they may start: the settings readers and the
// systems' registries in the program; tests give their own.
struct Background {
  std::function<settings::SettingsRead<bool>(const platform::App&)> read_verbose_logging;
  std::function<settings::SettingsRead<std::string>(const platform::App&)> read_pharmacy_type;
  const poller::PollerRegistry* pollers = nullptr;     // must outlive every start
  const watcher::WatcherRegistry* watchers = nullptr;  // must outlive every start
  std::chrono::milliseconds dispatch_delay{300};
};

const Background& program_background();

// Read the verbose flag, spawn the task and return at once.
void start_worker(const platform::AppHandle& app, const Background& background);
void start_watcher(const platform::AppHandle& app, const Background& background);

// The dispatcher task: after the delay, reads the pharmacy type; a type with a
// folder watcher replaces the running watcher by its own, any other type stops
// the running one; an unreadable type changes nothing.
void dispatch_watcher(const platform::AppHandle& app, bool verbose, const Background& background);

// The bodies of the two commands: a log line when verbose, then the start.
void restart_worker(const platform::AppHandle& app, const Background& background);
void restart_watcher(const platform::AppHandle& app, const Background& background);

}  // namespace ve::lib
