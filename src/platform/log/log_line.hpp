// Which lines are written, and how each one reads.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/log/log.hpp"

namespace ve::log {

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// True when target is the module itself or lies inside it: "a::b" covers "a::b::c", not "a::bc".
bool in_module(std::string_view target, std::string_view module);

// Info and more severe pass, except that targets inside an error-only module pass errors only.
bool passes(Level level, std::string_view target, const std::vector<std::string>& error_only_modules);

// Longest message a line carries whole; a longer one keeps its first three quarters
// and its last quarter of this around a marker "[... N bytes cut ...]".
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

// The message as it is written into a line: control characters (line breaks, escape
// sequences, C1 controls, Unicode line and paragraph separators) appear escaped, so
// outside text such as an order's id cannot pass for a line of its own, and an
// oversized message is cut as above. Tabs stay.
std::string one_line(std::string_view message);

// "[YYYY-MM-DD][HH:MM:SS][<target>][<LEVEL>] <message>\n" with the time in UTC and
// the message written one_line.
std::string format_line(std::chrono::system_clock::time_point t, std::string_view target, Level level,
                        std::string_view message);

}  // namespace ve::log
