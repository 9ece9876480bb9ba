// The running folder watcher's stop sender, swapped when the watcher restarts.
#pragma once
#include <mutex>
#include <optional>

#include "src/platform/runtime/stop_signal.hpp"

namespace ve::watcher {

struct WatcherState {
  std::mutex lock;  // held only while the sender is taken out or put in
  std::optional<platform::StopSender> stop;
};

}  // namespace ve::watcher
