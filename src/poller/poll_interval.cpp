/*
 * Turns hours into whole seconds, then clamps them to a usable pause; 0.5 hours gives 1800.
 */
#include "src/poller/poll_interval.hpp"

#include <cmath>
#include <limits>

namespace ve::poller {

std::uint64_t seconds_from_hours(float hours) {
  const float seconds = std::round(hours * 3600.0f);
  // 2^64 is exact in float; every float below it fits the integer.
  constexpr float kBeyond = 18446744073709551616.0f;
  // NaN fails both range comparisons and would otherwise reach the cast, which is undefined for
  // it.
  if (std::isnan(seconds) || seconds <= 0.0f) return 0;
  if (seconds >= kBeyond) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(seconds);
}

std::chrono::seconds loop_pause(std::uint64_t interval_seconds, std::chrono::seconds shortest) {
  constexpr auto kLongest = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::years(100));
  // `shortest` must not be negative, or the unsigned cast makes it huge.
  if (interval_seconds < static_cast<std::uint64_t>(shortest.count())) return shortest;
  if (interval_seconds > static_cast<std::uint64_t>(kLongest.count())) return kLongest;
  return std::chrono::seconds(static_cast<std::int64_t>(interval_seconds));
}

}  // namespace ve::poller
