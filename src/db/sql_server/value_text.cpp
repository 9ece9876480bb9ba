#include "src/db/sql_server/value_text.hpp"

#include <charconv>
#include <limits>

namespace ve::db::sql_server {
namespace {

constexpr std::int64_t kMaxOffsetMinutes = 14 * 60;

// Reads digits from the front of `text`; false when there are none.
bool number(std::string_view& text, std::uint64_t& out, std::size_t max_digits = 19) {
  std::size_t n = 0;
  while (n < text.size() && n < max_digits && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == 0) return false;
  std::from_chars(text.data(), text.data() + n, out);
  text.remove_prefix(n);
  return true;
}

bool skip(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// Digits after a decimal point, scaled to `digits` places; false when more are given.
bool fraction(std::string_view& text, std::uint64_t& out, std::size_t digits) {
  out = 0;
  if (!skip(text, '.')) return true;
  const std::size_t before = text.size();
  if (!number(text, out, digits)) return false;
  for (std::size_t read = before - text.size(); read < digits; ++read) out *= 10;
  return text.empty() || text.front() < '0' || text.front() > '9';
}

// "HH:MM:SS[.f…]" from the front of `text`: nanoseconds since midnight. A field
// out of its range would make a time past the day's end.
std::optional<std::uint64_t> clock(std::string_view& text) {
  std::uint64_t h = 0, m = 0, s = 0, ns = 0;
  if (!number(text, h, 2) || !skip(text, ':') || !number(text, m, 2) || !skip(text, ':') || !number(text, s, 2) ||
      !fraction(text, ns, 9) || h > 23 || m > 59 || s > 59)
    return std::nullopt;
  return nanoseconds_of_day(static_cast<unsigned>(h), static_cast<unsigned>(m), static_cast<unsigned>(s), ns);
}

}  // namespace

std::int32_t days_between(int year, unsigned month, unsigned day, std::chrono::sys_days epoch) {
  const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  return static_cast<std::int32_t>((date - epoch).count());
}

std::uint64_t nanoseconds_of_day(unsigned hours, unsigned minutes, unsigned seconds, std::uint64_t fraction_ns) {
  return ((hours * 60ull + minutes) * 60ull + seconds) * 1'000'000'000ull + fraction_ns;
}

Time time_of_day(std::uint64_t nanoseconds, std::uint8_t scale) {
  std::uint64_t unit = 1;
  for (int i = scale; i < 9; ++i) unit *= 10;
  return {nanoseconds / unit, scale};
}

std::optional<std::int64_t> parse_money(std::string_view text) {
  const bool negative = skip(text, '-');
  std::uint64_t whole = 0, ten_thousandths = 0;
  if (!number(text, whole, 15) || !fraction(text, ten_thousandths, 4) || !text.empty()) return std::nullopt;
  const std::uint64_t units = whole * 10000 + ten_thousandths;
  // The lowest value has no positive counterpart: negated as unsigned, it converts to itself.
  constexpr auto kHighest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (units > kHighest + (negative ? 1 : 0)) return std::nullopt;
  return static_cast<std::int64_t>(negative ? 0 - units : units);
}

std::optional<Time> parse_time(std::string_view text, std::uint8_t scale) {
  auto ns = clock(text);
  if (!ns || !text.empty()) return std::nullopt;
  return time_of_day(*ns, scale);
}

std::optional<DateTimeOffset> parse_date_time_offset(std::string_view text, std::uint8_t scale) {
  std::uint64_t y = 0, mo = 0, d = 0, oh = 0, om = 0;
  if (!number(text, y, 4) || !skip(text, '-') || !number(text, mo, 2) || !skip(text, '-') || !number(text, d, 2) ||
      !skip(text, ' '))
    return std::nullopt;
  auto local_ns = clock(text);
  if (!local_ns || !skip(text, ' ') || text.empty() || (text.front() != '+' && text.front() != '-'))
    return std::nullopt;
  const int sign = text.front() == '-' ? -1 : 1;
  text.remove_prefix(1);
  if (!number(text, oh, 2) || !skip(text, ':') || !number(text, om, 2) || !text.empty()) return std::nullopt;
  const std::int64_t offset = sign * static_cast<std::int64_t>(oh * 60 + om);
  // SQL Server's offsets lie within 14 hours of UTC; past that the UTC time of day
  // would not be brought back into the day below.
  if (om > 59 || offset < -kMaxOffsetMinutes || offset > kMaxOffsetMinutes) return std::nullopt;
  const std::chrono::year_month_day local_day{std::chrono::year(static_cast<int>(y)),
                                              std::chrono::month(static_cast<unsigned>(mo)),
                                              std::chrono::day(static_cast<unsigned>(d))};
  if (!local_day.ok()) return std::nullopt;
  constexpr std::int64_t kDay = 86'400'000'000'000;
  std::int64_t utc_ns = static_cast<std::int64_t>(*local_ns) - offset * 60'000'000'000;
  std::int64_t days = days_between(static_cast<int>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d), kDayOne);
  if (utc_ns < 0) utc_ns += kDay, --days;
  if (utc_ns >= kDay) utc_ns -= kDay, ++days;
  return DateTimeOffset{{Date{static_cast<std::int32_t>(days)}, time_of_day(static_cast<std::uint64_t>(utc_ns), scale)},
                        static_cast<std::int16_t>(offset)};
}

}  // namespace ve::db::sql_server
