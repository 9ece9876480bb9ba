/*
 * Turns a time point into UTC text for log lines and for file names. Both formats take their
 * numbers from utc_fields, so they cannot disagree about the same instant.
 */
#include "src/platform/log/log_time.hpp"

#include <fmt/format.h>

namespace ve::log {
namespace {

struct UtcFields {
  int year;
  unsigned month, day;
  long hour, minute, second;
};

UtcFields utc_fields(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // floor rounds down even before 1970, so the time of day is not negative: one second before the
  // epoch gives 1969-12-31 and 23:59:59.
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(t - day)};
  return {int(date.year()),
          unsigned(date.month()),
          unsigned(date.day()),
          long(clock.hours().count()),
          long(clock.minutes().count()),
          long(clock.seconds().count())};
}

}  // namespace

std::string line_stamp(std::chrono::system_clock::time_point t) {
  const UtcFields f = utc_fields(t);
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}]", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string file_stamp(std::chrono::system_clock::time_point t) {
  const UtcFields f = utc_fields(t);
  // Zero padding makes text order equal time order, which pruning relies on. The layout must stay
  // in step with kStampShape in the rotation code.
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

}  // namespace ve::log
