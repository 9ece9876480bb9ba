#include "src/platform/runtime/stop_signal.hpp"

namespace ve::platform {

void StopSender::send() {
  if (!state_) return;
  {
    std::lock_guard g(state_->m);
    state_->fired = true;
  }
  state_->cv.notify_all();
  state_.reset();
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

std::pair<StopSender, StopReceiver> make_stop_signal() {
  auto state = std::make_shared<detail::StopState>();
  return {StopSender(state), StopReceiver(state)};
}

}  // namespace ve::platform
