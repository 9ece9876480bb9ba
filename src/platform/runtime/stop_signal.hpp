// A one-shot stop signal: the receiver sees it fire when the sender sends or is
// destroyed, so dropping a sender ends whatever waits on it. A waiter that blocks on
// something else (a queue) subscribes, and is woken by the signal instead of polling it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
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
  std::list<std::function<void()>> on_fire;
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

// Ends its callback's subscription when destroyed; a callback never runs after that.
class StopSubscription {
 public:
  StopSubscription() = default;
  StopSubscription(const StopSubscription&) = delete;
  StopSubscription& operator=(const StopSubscription&) = delete;
  ~StopSubscription();

 private:
  friend class StopReceiver;
  StopSubscription(std::shared_ptr<detail::StopState> s, std::list<std::function<void()>>::iterator it)
      : state_(std::move(s)), it_(it) {}
  std::shared_ptr<detail::StopState> state_;
  std::list<std::function<void()>>::iterator it_;
};

class StopReceiver {
 public:
  bool stopped() const;
  // True when the signal fired within `timeout`.
  bool wait_for(std::chrono::milliseconds timeout) const;
  // Until the signal fires.
  void wait() const;
  // Runs `callback` once when the signal fires (at once if it has), while the
  // subscription lives. It runs on the sender's thread and must not block.
  [[nodiscard]] StopSubscription on_stop(std::function<void()> callback) const;

 private:
  friend std::pair<StopSender, StopReceiver> make_stop_signal();
  explicit StopReceiver(std::shared_ptr<detail::StopState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::StopState> state_;
};

std::pair<StopSender, StopReceiver> make_stop_signal();

}  // namespace ve::platform
