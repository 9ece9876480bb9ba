/*
 * Sender, receiver and subscriptions share one StopState, whose mutex guards both the fired flag
 * and the callback list. Firing sets the flag, runs the callbacks, then wakes the waiters; the
 * flag never returns to false.
 */
#include "src/platform/runtime/stop_signal.hpp"

namespace ve::platform {

void StopSender::send() {
  // Null after an earlier send or a move, so the destructor's own send() does nothing then.
  if (!state_) return;
  {
    // Under the lock, so that a subscription ending meanwhile waits for its callback.
    std::lock_guard g(state_->m);
    state_->fired = true;
    // m is held here, so a callback must not call the receiver or end its subscription: both lock
    // m again.
    for (const auto& callback : state_->on_fire) callback();
  }
  state_->cv.notify_all();
  state_.reset();
}

StopSubscription::~StopSubscription() {
  if (!state_) return;
  std::lock_guard g(state_->m);
  state_->on_fire.erase(it_);
}

bool StopReceiver::stopped() const {
  std::lock_guard g(state_->m);
  return state_->fired;
}

bool StopReceiver::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock g(state_->m);
  return state_->cv.wait_for(g, timeout, [this] { return state_->fired; });
}

void StopReceiver::wait() const {
  std::unique_lock g(state_->m);
  state_->cv.wait(g, [this] { return state_->fired; });
}

StopSubscription StopReceiver::on_stop(std::function<void()> callback) const {
  std::lock_guard g(state_->m);
  // Tested under the lock send() takes, so a callback either runs here or is in the list when
  // send() walks it.
  if (state_->fired) {
    callback();
    return {};
  }
  auto it = state_->on_fire.insert(state_->on_fire.end(), std::move(callback));
  return {state_, it};
}

std::pair<StopSender, StopReceiver> make_stop_signal() {
  auto state = std::make_shared<detail::StopState>();
  return {StopSender(state), StopReceiver(state)};
}

}  // namespace ve::platform
