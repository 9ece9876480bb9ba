/*
 * Checks that a task ending in an exception is logged under its name and leaves the worker thread
 * alive for the tasks queued after it.
 */
#include "src/platform/runtime/task_runtime.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <new>
#include <stdexcept>

#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// One thread, so a task that took its thread down would keep the last one from running.
TEST(TaskRuntime, AThrowingTaskEndsAloneWithItsNameInTheLog) {
  struct Case {
    std::string what;
    std::function<void()> task;
    std::string said;
  };
  // An ordinary exception, one from a failed allocation, and a thrown int, which has no what() and
  // so is logged as an unknown error.
  const Case cases[] = {
      {"PrimeRX folder watcher", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
      {"background poller", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"command process_csv_files", [] { throw 7; }, "unknown error"},
  };
  testing::LogCapture log;
  std::promise<void> last_ran;
  {
    platform::TaskRuntime tasks(1);
    for (const Case& c : cases) tasks.spawn(c.what, c.task);
    tasks.spawn("last", [&] { last_ran.set_value(); });
    ASSERT_EQ(last_ran.get_future().wait_for(10s), std::future_status::ready);
  }
  // With a single worker, "last" runs only after the failing tasks are over, and leaving the block
  // has also ended the runtime, so the log is complete here.
  const std::string text = log.text();
  for (const Case& c : cases)
    EXPECT_THAT(text, HasSubstr("[vazazovid_urirudav_uri::tasks][ERROR] task " + c.what +
                                " ended by an exception: " + c.said + "\n"));
}

}  // namespace
}  // namespace ve
