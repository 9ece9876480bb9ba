/*
 * Starts a pthread with the requested stack size, runs the job there and joins it, passing an
 * exception back through the shared Job.
 */
#include "src/platform/runtime/big_stack_thread.hpp"

#include <pthread.h>

#include "src/platform/os_error.hpp"
#include "src/platform/runtime/exception_text.hpp"

namespace ve::platform {
namespace {

// Lives on the caller's stack and borrows the function and name, which holds because the caller
// joins the thread before returning.
struct Job {
  const std::function<void()>* fn;
  const char* name;
  std::exception_ptr error;
};

void* run_job(void* p) {
  auto* job = static_cast<Job*>(p);
  pthread_setname_np(pthread_self(), job->name);
  try {
    (*job->fn)();
  } catch (...) {
    // An exception leaving the thread's start function would end the process.
    job->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

std::expected<void, BigStackFailure> run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                                              const std::function<void()>& job_fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A size the system rejects skips the thread's creation and is reported as CannotCreate.
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  Job job{&job_fn, name, nullptr};
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(BigStackFailure{BigStackFailure::Kind::CannotCreate, os_error_text(rc)});
  pthread_join(thread, nullptr);
  if (job.error) return std::unexpected(BigStackFailure{BigStackFailure::Kind::JobThrew, exception_text(job.error)});
  return {};
}

}  // namespace ve::platform
