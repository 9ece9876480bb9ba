#include "src/prime_rx/local_time.hpp"

#include <ctime>

#include <fmt/format.h>

namespace ve::prime_rx {
namespace {

std::tm local(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return tm;
}

}  // namespace

std::string local_date_time(std::chrono::system_clock::time_point t) {
  const std::tm tm = local(t);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::string local_file_stamp(std::chrono::system_clock::time_point t) {
  const std::tm tm = local(t);
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace ve::prime_rx
