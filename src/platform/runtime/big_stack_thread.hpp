// Runs one job on a thread of its own with a chosen stack size and waits for it.
#pragma once
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <string>

namespace ve::platform {

struct BigStackFailure {
  enum class Kind { CannotCreate, JobThrew };
  Kind kind;
  std::string message;  // the OS error, or what the job threw
};

std::expected<void, BigStackFailure> run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                                              const std::function<void()>& job);

}  // namespace ve::platform
