// The pace both folder watchers keep: how often their folder is rescanned, and how
// long their task waits on the queue of changes before it looks at the stop signal
// again.
#pragma once
#include <chrono>

namespace ve::watcher {

inline constexpr std::chrono::milliseconds kRescanInterval{2000};
inline constexpr std::chrono::milliseconds kStopCheck{100};

}  // namespace ve::watcher
