// A one-shot stop signal: the receiver sees it fire when the sender sends or is
// destroyed, so dropping a sender ends whatever waits on it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace ve::platform {

class StopReceiver;

namespace detail {
struct StopState {
  std::mutex m;
  std::condition_variable cv;
  bool fired = false;
};
}  // namespace detail

class StopSender {
 public:
  StopSender(StopSender&&) noexcept = default;
  StopSender& operator=(StopSender&& other) noexcept {
    if (this != &other) {
      send();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~StopSender() { send(); }
  void send();

 private:
  friend std::pair<StopSender, StopReceiver> make_stop_signal();
  explicit StopSender(std::shared_ptr<detail::StopState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::StopState> state_;
};

class StopReceiver {
 public:
  bool stopped() const;
  // True when the signal fired within `timeout`.
  bool wait_for(std::chrono::milliseconds timeout) const;
  // Until the signal fires.
  void wait() const;

 private:
  friend std::pair<StopSender, StopReceiver> make_stop_signal();
  explicit StopReceiver(std::shared_ptr<detail::StopState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::StopState> state_;
};

std::pair<StopSender, StopReceiver> make_stop_signal();

}  // namespace ve::platform
