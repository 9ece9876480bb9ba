// How often a thread of this process has been switched out: a thread that sleeps
// on a timer wakes and yields again each time, so a count that stays flat over an
// idle stretch shows a thread that waits for work, not for a clock.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace ve::testing {

inline pid_t this_thread_id() { return gettid(); }

inline long context_switches(pid_t thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
      if (line.starts_with(key)) total += std::stol(line.substr(std::string(key).size()));
  }
  return total;
}

// Waits until the thread has not been switched for `quiet`, at most `bound`: work
// it was handed just before (file events, say) is done by then. A thread on a timer
// shorter than `quiet` never settles.
inline bool settles(pid_t thread, std::chrono::milliseconds quiet, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  long seen = context_switches(thread);
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long now = context_switches(thread);
    if (now != seen) {
      seen = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= quiet) {
      return true;
    }
  }
  return false;
}

}  // namespace ve::testing
