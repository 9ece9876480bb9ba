// The background poll loop of the configured pharmacy system, one at a time.
// A start ends the loop that runs and waits for its end before the new one runs,
// so there is never more than one poller. Each system also has one pass lock:
// the loop holds it for each pass and a command that runs a pass of the same
// system takes it too, so the two never overlap.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "src/platform/runtime/stop_signal.hpp"
#include "src/platform/shell.hpp"

namespace ve::poller {

class PollerState;

// What a running loop is given besides the application handle.
class LoopControl {
 public:
  // Waits `interval`; false, at once or as soon as it comes, when the loop must end.
  bool pause(std::chrono::milliseconds interval) const { return !stop_.wait_for(interval); }
  bool stopping() const { return stop_.stopped(); }
  // Held for the whole of one pass. Not to be taken again while held.
  std::unique_lock<std::mutex> lock_pass() const;

 private:
  friend class PollerState;
  LoopControl(PollerState& state, std::string system, platform::StopReceiver stop)
      : state_(state), system_(std::move(system)), stop_(std::move(stop)) {}
  PollerState& state_;
  std::string system_;
  platform::StopReceiver stop_;
};

// A system's loop: its start-up, then passes until its control says stop.
using PollLoop = std::function<void(platform::AppHandle app, const LoopControl& control)>;

// Loops by pharmacy type, compared exactly ("PrimeRX", "ComputerRX", "PioneerApi").
using PollerRegistry = std::map<std::string, PollLoop, std::less<>>;

// Shared state of the shell.
class PollerState {
 public:
  // Ends the running loop and waits for its end, then runs `loop` on the calling
  // task until it returns or a later start or stop ends it.
  void run(platform::AppHandle app, std::string_view system, const PollLoop& loop);
  // Ends the running loop, if any, and waits for its end.
  void stop();
  std::unique_lock<std::mutex> lock_pass(std::string_view system);

 private:
  struct Running {
    platform::StopSender stop;
    platform::StopReceiver ended;
  };
  void end_running();

  std::mutex starting_;  // one start or stop at a time, from the old loop's end to the new one's entry
  std::mutex lock_;      // over the members below, never held while waiting
  std::optional<Running> running_;
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> pass_locks_;
};

// The pass lock of `system` in the application's PollerState, for commands.
std::unique_lock<std::mutex> lock_pass(platform::App& app, std::string_view system);

}  // namespace ve::poller
