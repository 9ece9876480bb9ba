// The text forms in which the driver hands over some values (money, time,
// datetimeoffset), read into their TDS units; and the calendar arithmetic of those units.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "src/db/sql_server/values.hpp"

namespace ve::db::sql_server {

inline const std::chrono::sys_days kDayOne{std::chrono::year{1} / 1 / 1};
inline const std::chrono::sys_days kDay1900{std::chrono::year{1900} / 1 / 1};

std::int32_t days_between(int year, unsigned month, unsigned day, std::chrono::sys_days epoch);
std::uint64_t nanoseconds_of_day(unsigned hours, unsigned minutes, unsigned seconds, std::uint64_t fraction_ns);
Time time_of_day(std::uint64_t nanoseconds, std::uint8_t scale);

// "12.3400", "-1.5000": ten-thousandths; none for a value outside the 64-bit range.
std::optional<std::int64_t> parse_money(std::string_view text);
// "10:30:00" with an optional ".fffffff".
std::optional<Time> parse_time(std::string_view text, std::uint8_t scale);
// "2024-01-15 10:30:00.1234567 -05:00": the UTC date and time of day, and the offset.
std::optional<DateTimeOffset> parse_date_time_offset(std::string_view text, std::uint8_t scale);

}  // namespace ve::db::sql_server
