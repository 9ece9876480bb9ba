// The pace both folder watchers keep: how often their folder is rescanned.
#pragma once
#include <chrono>

namespace ve::watcher {

inline constexpr std::chrono::milliseconds kRescanInterval{2000};

}  // namespace ve::watcher
