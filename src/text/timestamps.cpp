/*
 * Writes UTC times as text in two forms. Both pass through split, which yields the text up to the
 * second and the nanoseconds left over, and they differ only in the fraction and the suffix.
 */
#include "src/text/timestamps.hpp"

#include <fmt/format.h>

namespace ve::text {
namespace {

using namespace std::chrono;

struct Split {
  std::string seconds;  // "2025-03-07T14:05:09"
  long long nanoseconds;
};

Split split(system_clock::time_point time) {
  const auto ns = time_point_cast<nanoseconds>(time);
  // floor rounds towards the past, so the remainder is never negative: 0.25 s before 1970 gives
  // second -1 and 750,000,000 ns.
  auto whole = floor<seconds>(ns);
  const auto day = floor<days>(whole);
  const year_month_day date{day};
  const hh_mm_ss clock{whole - day};
  return {fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                      clock.minutes().count(), clock.seconds().count()),
          (ns - whole).count()};
}

}  // namespace

std::string rfc3339_timestamp(system_clock::time_point time) {
  const auto [text, ns] = split(time);
  std::string fraction;
  // Takes the shortest form that loses nothing: 482,000,000 ns gives ".482", 482,100,000 ns gives
  // ".482100".
  if (ns == 0)
    fraction = "";
  else if (ns % 1'000'000 == 0)
    fraction = fmt::format(".{:03}", ns / 1'000'000);
  else if (ns % 1'000 == 0)
    fraction = fmt::format(".{:06}", ns / 1'000);
  else
    fraction = fmt::format(".{:09}", ns);
  return text + fraction + "+00:00";
}

std::string millisecond_timestamp(system_clock::time_point time) {
  const auto [text, ns] = split(time);
  // Cut, not rounded: 999,999,999 ns gives ".999", so the second never has to carry.
  return text + fmt::format(".{:03}Z", ns / 1'000'000);
}

}  // namespace ve::text
