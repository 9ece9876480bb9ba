#include "src/platform/start_gate.hpp"

namespace ve::platform {

void StartGate::pass(std::move_only_function<void()> work) {
  if (open_) return work();
  waiting_.push_back(std::move(work));
}

void StartGate::open() {
  // Work that arrives while the queue drains joins its end, so nothing overtakes.
  while (!waiting_.empty()) {
    auto work = std::move(waiting_.front());
    waiting_.pop_front();
    work();
  }
  open_ = true;
}

}  // namespace ve::platform
