// The multi-threaded task runtime: command tasks, the worker, pollers and watchers.
#pragma once
#include <functional>
#include <memory>

namespace asio {
class thread_pool;
}

namespace ve::platform {

class TaskRuntime {
 public:
  explicit TaskRuntime(unsigned threads);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);
  asio::thread_pool& pool();

 private:
  std::unique_ptr<asio::thread_pool> pool_;
};

}  // namespace ve::platform
