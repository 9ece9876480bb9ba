#include "src/platform/runtime/task_runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include "src/platform/log/log.hpp"
#include "src/platform/runtime/exception_text.hpp"

namespace ve::platform {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::tasks";

}  // namespace

TaskRuntime::TaskRuntime(unsigned threads) : pool_(std::make_unique<asio::thread_pool>(threads)) {}

// Tasks end with the process: the pool is stopped, not drained.
TaskRuntime::~TaskRuntime() {
  pool_->stop();
  pool_->join();
}

// An exception out of a handler would leave the pool's thread and end the process.
// Caught here, the task ends as if it had returned: what it held is released, and
// a reply it never answered rejects its call.
void TaskRuntime::spawn(std::string what, std::function<void()> task) {
  asio::post(*pool_, [what = std::move(what), task = std::move(task)] {
    try {
      task();
    } catch (...) {
      log::error(kTarget, "task " + what + " ended by an exception: " + exception_text(std::current_exception()));
    }
  });
}

asio::thread_pool& TaskRuntime::pool() { return *pool_; }

}  // namespace ve::platform
