// The page's calls that arrive while the start is still finishing (the database
// being brought up to date, the start-up hook) wait for it instead of failing, and
// then run in the order they came. Used on one thread, the UI thread.
#pragma once
#include <deque>
#include <functional>

namespace ve::platform {

class StartGate {
 public:
  // Runs `work` now once the start has finished, else when it has.
  void pass(std::move_only_function<void()> work);
  // The start has finished: runs what waited, in order, and from now on lets all through.
  void open();

 private:
  bool open_ = false;
  std::deque<std::move_only_function<void()>> waiting_;
};

}  // namespace ve::platform
