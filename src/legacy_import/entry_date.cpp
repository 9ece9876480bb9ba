/*
 * Splits a signed millisecond count into a day number and a time within that day, then writes both
 * as UTC text. date_or_now takes this path when it has a count and falls back to the system clock
 * when there is none or its day is out of range.
 */
#include "src/legacy_import/entry_date.hpp"

#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

#include "src/text/timestamps.hpp"

namespace ve::legacy_import {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMillisPerDay = 86'400'000;

// Years 0 to 9999 get four digits; others also get a sign, so -5 gives "-0005" and 12345 gives
// "+12345".
std::string year_text(int y) {
  if (y >= 0 && y <= 9999) return fmt::format("{:04}", y);
  return fmt::format("{}{:04}", y < 0 ? '-' : '+', std::abs(y));
}

}  // namespace

std::optional<std::string> rfc3339_from_millis(std::int64_t milliseconds) {
  // Floor division, so that -1 is the last millisecond of 1969.
  std::int64_t day = milliseconds / kMillisPerDay;
  std::int64_t rest = milliseconds % kMillisPerDay;
  // C++ division truncates toward zero: -1 gives day 0 and rest -1, corrected here to day -1 and
  // rest 86399999, which is 23:59:59.999.
  if (rest < 0) {
    rest += kMillisPerDay;
    --day;
  }
  constexpr auto first = sys_days{year::min() / January / 1}.time_since_epoch().count();
  constexpr auto last = sys_days{year::max() / December / 31}.time_since_epoch().count();
  // This must precede the conversion below, since std::chrono::year cannot hold the year of a day
  // outside these bounds.
  if (day < first || day > last) return std::nullopt;
  const year_month_day date{sys_days{days{day}}};
  const hh_mm_ss clock{std::chrono::milliseconds{rest}};
  std::string text = fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}", year_text(static_cast<int>(date.year())),
                                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                 clock.hours().count(), clock.minutes().count(), clock.seconds().count());
  if (const auto ms = rest % 1000; ms != 0) text += fmt::format(".{:03}", ms);
  return text + "+00:00";
}

std::string now_rfc3339() { return text::rfc3339_timestamp(system_clock::now()); }

std::string date_or_now(std::optional<std::int64_t> milliseconds) {
  if (milliseconds) {
    if (auto text = rfc3339_from_millis(*milliseconds)) return std::move(*text);
  }
  return now_rfc3339();
}

}  // namespace ve::legacy_import
