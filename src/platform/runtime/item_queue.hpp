// An unbounded queue between one thread that produces and one that waits: pushing
// never blocks, and closing the queue ends every wait at once, so a waiter needs
// no timer to notice that it should stop.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace ve::platform {

template <class T>
class ItemQueue {
 public:
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  void push(T item) {
    {
      std::lock_guard lock(m_);
      items_.push_back(std::move(item));
    }
    cv_.notify_one();
  }

  void close() {
    {
      std::lock_guard lock(m_);
      closed_ = true;
    }
    cv_.notify_all();
  }

  // The oldest item; nothing once the queue is closed or `deadline` (if any) has passed.
  std::optional<T> pop_until(Deadline deadline) {
    std::unique_lock lock(m_);
    const auto ready = [&] { return closed_ || !items_.empty(); };
    if (deadline) {
      if (!cv_.wait_until(lock, *deadline, ready)) return std::nullopt;
    } else {
      cv_.wait(lock, ready);
    }
    return take(lock);
  }

  std::optional<T> pop_for(std::chrono::milliseconds timeout) {
    return pop_until(std::chrono::steady_clock::now() + timeout);
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (closed_ || items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace ve::platform
