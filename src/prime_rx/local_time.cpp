#include "src/prime_rx/local_time.hpp"

#include <fmt/format.h>

#include "src/text/local_clock.hpp"

namespace ve::prime_rx {

std::string local_date_time(std::chrono::system_clock::time_point t) {
  const std::tm tm = text::local_time(t);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::string local_file_stamp(std::chrono::system_clock::time_point t) {
  const std::tm tm = text::local_time(t);
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace ve::prime_rx
