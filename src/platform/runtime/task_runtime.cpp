#include "src/platform/runtime/task_runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace ve::platform {

TaskRuntime::TaskRuntime(unsigned threads) : pool_(std::make_unique<asio::thread_pool>(threads)) {}

// Tasks end with the process: the pool is stopped, not drained.
TaskRuntime::~TaskRuntime() {
  pool_->stop();
  pool_->join();
}

void TaskRuntime::spawn(std::function<void()> task) { asio::post(*pool_, std::move(task)); }

asio::thread_pool& TaskRuntime::pool() { return *pool_; }

}  // namespace ve::platform
