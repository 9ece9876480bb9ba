/*
 * Decides by level and target whether a line is logged, and builds the finished line from its
 * parts. passes relies on in_module to find targets with the tighter error-only limit.
 */
#include "src/platform/log_line.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "src/platform/log_time.hpp"

namespace ve::log {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "?";
}

bool in_module(std::string_view target, std::string_view module) {
  if (!target.starts_with(module)) return false;
  // With module "a::b", target "a::b::c" leaves "::c" and matches, while "a::bc" leaves "c" and
  // does not.
  const std::string_view rest = target.substr(module.size());
  return rest.empty() || rest.starts_with("::");
}

bool passes(Level level, std::string_view target, const std::vector<std::string>& error_only_modules) {
  const bool error_only = std::ranges::any_of(error_only_modules, [&](const std::string& m) { return in_module(target, m); });
  // Lower values are more severe, so the limit Info admits Error, Warn and Info.
  return level <= (error_only ? Level::Error : Level::Info);
}

std::string format_line(std::chrono::system_clock::time_point t, std::string_view target, Level level,
                        std::string_view message) {
  return fmt::format("{}[{}][{}] {}\n", line_stamp(t), target, level_name(level), message);
}

}  // namespace ve::log
