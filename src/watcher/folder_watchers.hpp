// The folder watchers of the pharmacy systems that hand over orders as files, and
// the swap that keeps one of them running: the stop sender of the watcher started
// last is kept in WatcherState, and starting another fires it first.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "src/platform/runtime/stop_signal.hpp"
#include "src/platform/shell.hpp"

namespace ve::watcher {

struct FolderWatcher {
  // Runs in the dispatcher's task before the swap; may be empty.
  std::function<void(platform::AppHandle app)> prepare;
  // The watcher task; ends when `stop` fires.
  std::function<void(platform::AppHandle app, platform::StopReceiver stop, bool verbose)> watch;
};

// Watchers by pharmacy type, compared exactly ("PrimeRX", "ComputerRX").
using WatcherRegistry = std::map<std::string, FolderWatcher, std::less<>>;

// Fires the running watcher's sender, keeps a new one and spawns `watcher.watch`
// detached with its receiver. The lock is held only to take and to store. `system`
// names the task ("PrimeRX" gives "PrimeRX folder watcher").
void start_folder_watcher(const platform::AppHandle& app, std::string_view system, const FolderWatcher& watcher,
                          bool verbose);

// Fires and forgets the running watcher's sender, if any.
void stop_folder_watcher(platform::App& app);

}  // namespace ve::watcher
