/*
 * Runs jobs on a thread with a requested stack size and checks the three outcomes: the job ran,
 * the job threw, or the thread could not be made.
 */
#include "src/platform/runtime/big_stack_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace ve {
namespace {

TEST(BigStackThread, RunsTheJobOnAThreadWithTheAskedStack) {
  size_t stack = 0;
  pthread_t job_thread{};
  // The job writes to locals of this test, so the call must not return before the job has ended.
  auto done = platform::run_on_thread_with_stack(8 * 1024 * 1024, "test-job", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    job_thread = pthread_self();
  });
  ASSERT_TRUE(done);
  // At least the size asked for, as the system may round it up.
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_FALSE(pthread_equal(job_thread, pthread_self()));
}

TEST(BigStackThread, AThrowingJobIsReportedNotRethrown) {
  auto done =
      platform::run_on_thread_with_stack(8 * 1024 * 1024, "test-job", [] { throw std::runtime_error("config broke"); });
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind, platform::BigStackFailure::Kind::JobThrew);
  EXPECT_EQ(done.error().message, "config broke");
}

TEST(BigStackThread, AnImpossibleStackIsACreateFailureWithTheOsError) {
  // One byte is below the smallest stack pthreads accepts, so creating the thread fails.
  auto done = platform::run_on_thread_with_stack(1, "test-job", [] {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind, platform::BigStackFailure::Kind::CannotCreate);
  EXPECT_NE(done.error().message.find("(os error "), std::string::npos);
}

}  // namespace
}  // namespace ve
