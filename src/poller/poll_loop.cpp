/*
 * Replaces the running loop under starting_, then runs the new one with no lock held, so that a
 * later start or stop can reach it.
 */
#include "src/poller/poll_loop.hpp"

namespace ve::poller {

std::unique_lock<std::mutex> LoopControl::lock_pass() const { return state_.lock_pass(system_); }

// Must not be called from the loop itself, which would wait for its own end. The entry is taken
// out under lock_ but awaited without it, because the finishing loop may still need lock_ in
// lock_pass.
void PollerState::end_running() {
  std::optional<Running> old;
  {
    std::lock_guard g(lock_);
    old.swap(running_);
  }
  if (!old) return;
  old->stop.send();
  // A loop in the middle of a pass finishes it first.
  old->ended.wait();
}

void PollerState::run(platform::AppHandle app, std::string_view system, const PollLoop& loop) {
  auto [stop, stop_seen] = platform::make_stop_signal();
  // Fires when this function returns, whichever way the loop ended.
  auto [ended, ended_seen] = platform::make_stop_signal();
  {
    std::lock_guard start(starting_);
    end_running();
    std::lock_guard g(lock_);
    running_.emplace(Running{std::move(stop), std::move(ended_seen)});
  }
  loop(std::move(app), LoopControl(*this, std::string(system), std::move(stop_seen)));
}

void PollerState::stop() {
  std::lock_guard start(starting_);
  end_running();
}

std::unique_lock<std::mutex> PollerState::lock_pass(std::string_view system) {
  // Entries are never erased, so the pointer stays valid after lock_ is released, and waiting for
  // a pass blocks no other system.
  std::mutex* pass = nullptr;
  {
    std::lock_guard g(lock_);
    auto it = pass_locks_.find(system);
    if (it == pass_locks_.end()) it = pass_locks_.emplace(std::string(system), std::make_unique<std::mutex>()).first;
    pass = it->second.get();
  }
  return std::unique_lock(*pass);
}

std::unique_lock<std::mutex> lock_pass(platform::App& app, std::string_view system) {
  return app.state<PollerState>().lock_pass(system);
}

}  // namespace ve::poller
