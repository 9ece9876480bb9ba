// Start-of-run rotation of one log file: "<name>.log" past its size limit is moved to
// "<name>_<YYYY-MM-DD_HH-MM-SS>.log" so the run begins a fresh file. Never used while a
// writer has the file open.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ve::log {

struct RotationPolicy {
  std::uintmax_t size_limit = 40000;  // a file of exactly this size is kept
  std::size_t keep_rotated = 49998;   // rotated files left before the new one is added
};

// True for "<log_name>_<YYYY-MM-DD_HH-MM-SS>.log" and nothing else.
bool is_rotated_name(std::string_view file_name, std::string_view log_name);

// Rotates <folder>/<log_name>.log when it is larger than the limit; the writer then
// begins a new file under the old name when it opens it for appending. The value holds
// notes on old rotated files that could not be pruned (the rotation itself went ahead);
// the error names the path and the OS reason when the file could not be moved aside.
std::expected<std::vector<std::string>, std::string> rotate_log_file(const std::filesystem::path& folder,
                                                                     std::string_view log_name,
                                                                     const RotationPolicy& policy,
                                                                     std::chrono::system_clock::time_point now);

}  // namespace ve::log
