// The process's log lines written to a temporary folder while a test runs.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "src/platform/log/log_writer.hpp"
#include "tests/support/files.hpp"

namespace ve::testing {

class LogCapture {
 public:
  LogCapture() {
    log::LogWriterConfig config;
    config.folder = folder_.path();
    config.product_name = "capture";
    config.to_stdout = false;
    if (auto opened = log::open_log_writer(config); !opened) throw std::runtime_error(opened.error());
  }
  ~LogCapture() { log::close_log_writer(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Until a line holding `needle` has been written, at most 10 s; lines are flushed as written.
  bool wait_for(std::string_view needle) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_text(folder_.path() / "capture.log").find(needle) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Every line so far, each "[date][time][target][LEVEL] message\n". Closes the writer.
  std::string text() {
    log::close_log_writer();
    return read_text(folder_.path() / "capture.log");
  }

 private:
  TempFolder folder_;
};

}  // namespace ve::testing
