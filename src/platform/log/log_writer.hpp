// Opens the process-wide log writer behind ve::log::write: standard output plus
// "<product name>.log" and "logs.log" in the log folder.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ve::log {

struct LogWriterConfig {
  std::filesystem::path folder;  // created when missing
  std::string product_name;      // names "<product_name>.log"; must not be empty, "logs" or hold '/'
  bool to_stdout = true;
  // False for a second instance that hands over to the running one: it must not rename
  // files that instance is still writing.
  bool rotate_at_open = true;
  std::uintmax_t size_limit = 40000;
  std::size_t keep_rotated = 49998;
  // Modules (and everything inside them) that write errors only.
  std::vector<std::string> error_only_targets;
  // Time source for lines and rotated names; the system clock when empty.
  std::function<std::chrono::system_clock::time_point()> clock;
};

// Rotates (if asked) and opens the files, then replaces any writer already open. On
// failure the previous writer, if any, stays in place and the error says what and where.
std::expected<void, std::string> open_log_writer(const LogWriterConfig& config);

// Flushes and closes the files; later lines go to standard error.
void close_log_writer();

}  // namespace ve::log
