/*
 * Converts a time point to local calendar fields and derives the 12-hour clock from the hour field
 * alone.
 */
#include "src/text/local_clock.hpp"

namespace ve::text {

std::tm local_time(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// Hours 0 and 12 both give 12, and 13 gives 1.
int hour_of_12(const std::tm& local) { return local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12; }

const char* am_pm(const std::tm& local) { return local.tm_hour < 12 ? "AM" : "PM"; }

}  // namespace ve::text
