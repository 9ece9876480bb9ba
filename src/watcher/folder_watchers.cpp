#include "src/watcher/folder_watchers.hpp"

#include <optional>

#include "src/watcher/watcher_state.hpp"

namespace ve::watcher {
namespace {

std::optional<platform::StopSender> take_sender(WatcherState& state) {
  std::lock_guard g(state.lock);
  std::optional<platform::StopSender> taken;
  taken.swap(state.stop);
  return taken;
}

}  // namespace

void start_folder_watcher(const platform::AppHandle& app, std::string_view system, const FolderWatcher& watcher,
                          bool verbose) {
  auto& state = app->state<WatcherState>();
  // Destroyed at once: the old watcher ends when it next waits.
  take_sender(state);
  auto [sender, receiver] = platform::make_stop_signal();
  {
    std::lock_guard g(state.lock);
    // Another dispatcher may have stored its sender in between; replacing it fires it.
    state.stop.reset();
    state.stop.emplace(std::move(sender));
  }
  app->tasks().spawn(std::string(system) + " folder watcher",
                     [app, watch = watcher.watch, stop = std::move(receiver), verbose] { watch(app, stop, verbose); });
}

void stop_folder_watcher(platform::App& app) { take_sender(app.state<WatcherState>()); }

}  // namespace ve::watcher
