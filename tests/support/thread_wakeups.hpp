// How often a thread of this process has gone to sleep: a thread that sleeps on a
// timer wakes and sleeps again each time, so a count that stays flat over an idle
// stretch shows a thread that waits for work, not for a clock. Switches the thread
// did not ask for are left out: on a loaded machine the scheduler takes the CPU
// from a thread in the middle of its work, however rarely it wakes.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/startup_wait.hpp"

namespace ve::testing {

inline pid_t this_thread_id() { return gettid(); }

inline long context_switches(pid_t thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  constexpr std::string_view key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  return 0;
}

// Waits until the thread has not been switched for `quiet`, at most `bound`: work
// it was handed just before (file events, say) is done by then. A thread on a timer
// shorter than `quiet` never settles.
inline bool settles(pid_t thread, std::chrono::milliseconds quiet, std::chrono::milliseconds bound) {
  long seen = context_switches(thread);
  auto since = std::chrono::steady_clock::now();
  return wait_until(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        if (const long count = context_switches(thread); count != seen) {
          seen = count;
          since = now;
        }
        return now - since >= quiet;
      },
      bound);
}

}  // namespace ve::testing
