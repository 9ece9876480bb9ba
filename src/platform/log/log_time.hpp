// Time stamps for log lines and rotated file names. Always UTC, so logs from machines
// in different zones line up.
#pragma once
#include <chrono>
#include <string>

namespace ve::log {

// "[2026-01-05][14:03:07]"
std::string line_stamp(std::chrono::system_clock::time_point t);
// "2026-01-05_14-03-07"; sorts as text in time order.
std::string file_stamp(std::chrono::system_clock::time_point t);

}  // namespace ve::log
