// The multi-threaded task runtime: command tasks, the worker, pollers and watchers.
// A task that throws ends there, with a log line that names it; its thread goes on
// with the next task, so a fault in one task never ends the process.
#pragma once
#include <functional>
#include <memory>
#include <string>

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

  // `what` says what the task does, as the log line of an exception shows it:
  // "PrimeRX folder watcher", "command process_csv_files".
  void spawn(std::string what, std::function<void()> task);
  asio::thread_pool& pool();

 private:
  std::unique_ptr<asio::thread_pool> pool_;
};

}  // namespace ve::platform
