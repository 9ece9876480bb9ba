#include "src/prime_rx/local_time.hpp"

#include <fmt/format.h>

#include "src/text/local_clock.hpp"

namespace ve::prime_rx {

std::string local_date_time(std::chrono::system_clock::time_point t) {
  // An import stamps thousands of orders within the same second; the local time
  // of a second is looked up once.
  thread_local std::chrono::sys_seconds last_second{};
  thread_local std::string last_text;
  const auto second = std::chrono::floor<std::chrono::seconds>(t);
  if (second == last_second && !last_text.empty()) return last_text;
  const std::tm tm = text::local_time(t);
  last_text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                          tm.tm_hour, tm.tm_min, tm.tm_sec);
  last_second = second;
  return last_text;
}

std::string local_file_stamp(std::chrono::system_clock::time_point t) {
  const std::tm tm = text::local_time(t);
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace ve::prime_rx
