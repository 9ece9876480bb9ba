// Which lines are written, and how each one reads.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/log.hpp"

namespace ve::log {

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// True when target is the module itself or lies inside it: "a::b" covers "a::b::c", not "a::bc".
bool in_module(std::string_view target, std::string_view module);

// Info and more severe pass, except that targets inside an error-only module pass errors only.
bool passes(Level level, std::string_view target, const std::vector<std::string>& error_only_modules);

// "[YYYY-MM-DD][HH:MM:SS][<target>][<LEVEL>] <message>\n" with the time in UTC.
std::string format_line(std::chrono::system_clock::time_point t, std::string_view target, Level level,
                        std::string_view message);

}  // namespace ve::log
