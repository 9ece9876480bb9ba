// The one way tests wait for a peer, server or daemon they started to come up. The
// bound is what a busy machine needs (python3 with its TLS modules takes tens of
// seconds to start at a load of three per CPU); the wait ends as soon as the thing
// is up or its process has ended, and a failure says how it ended and what it printed.
#pragma once
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace ve::testing {

inline constexpr std::chrono::seconds kStartupTimeout{60};

struct Startup {
  bool up = false;
  std::string ended;  // how the process ended, when it did before it was up
};

// Polls `done` until it answers true (then true) or `timeout` passes (then false).
template <typename Done>
bool wait_until(Done&& done, std::chrono::milliseconds timeout = kStartupTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Polls `is_up` until it answers true, the child `pid` ends (then it is reaped and
// `pid` set to -1, so nobody signals a reused PID), or `timeout` passes.
template <typename IsUp>
Startup wait_for_startup(pid_t& pid, IsUp&& is_up, std::chrono::milliseconds timeout = kStartupTimeout) {
  Startup startup;
  wait_until(
      [&] {
        if (is_up()) return startup.up = true;
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid) return false;
        pid = -1;
        startup.ended = WIFSIGNALED(status) ? "it was killed by signal " + std::to_string(WTERMSIG(status))
                                            : "it exited with status " + std::to_string(WEXITSTATUS(status));
        return true;
      },
      timeout);
  return startup;
}

// Appends what a starting child has written to the pipe `fd` so far, without
// blocking; true once `text` holds a whole first line.
inline bool first_line_came(int fd, std::string& text) {
  pollfd ready{fd, POLLIN, 0};
  char buffer[256];
  for (ssize_t n; poll(&ready, 1, 0) > 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text.find('\n') != std::string::npos;
}

// "<what> did not start: <how>; it printed:\n<the end of its output>"
inline std::string startup_failure(const std::string& what, const Startup& startup, const std::string& output,
                                   std::chrono::milliseconds timeout = kStartupTimeout) {
  constexpr std::size_t kTail = 4000;
  std::string how = startup.ended.empty()
                        ? "it was still not up after " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s"
                        : startup.ended;
  std::string text = output.size() > kTail ? "…" + output.substr(output.size() - kTail) : output;
  return what + " did not start: " + how + (text.empty() ? "; it printed nothing" : "; it printed:\n" + text);
}

}  // namespace ve::testing
