// The driver's text forms of money, time and datetimeoffset values, read into their units.
#include "src/db/sql_server/value_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ve::db::sql_server {
namespace {

// Money text is read into whole ten-thousandths without passing through a double, so both ends of
// the 64-bit range must come out exact.
TEST(ValueText, MoneyReadsEveryValueOfTheTypeAndNothingBeyond) {
  constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int64_t>::max();
  // "7" has no fraction and still scales to 70000. The range is lopsided by one unit: .5808 fits
  // below zero but overflows above it. A fifth decimal, a lone sign, empty text and a trailing
  // space are refused rather than rounded or trimmed.
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"12.3400", 123400},
      {"-1.5000", -15000},
      {"0.0001", 1},
      {"7", 70000},
      {"-922337203685477.5808", kLowest},
      {"922337203685477.5807", kHighest},
      {"922337203685477.5808", std::nullopt},
      {"-922337203685477.5809", std::nullopt},
      {"999999999999999.9999", std::nullopt},
      {"1.23456", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12.34 ", std::nullopt},
  };
  for (const auto& [text, units] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_money(text), units);
  }
}

// Only what SQL Server can hold reads: a time of day, a real date, an offset within
// 14 hours; anything past that would give a time beyond the day's end.
TEST(ValueText, TimesReadOnlyWithinTheirRanges) {
  // At scale 7 a second has 10,000,000 increments, so 10:30:00.1234567 is 37800.1234567 s, or
  // 378001234567.
  const std::pair<std::string_view, std::optional<std::uint64_t>> times[] = {
      {"10:30:00.1234567", 378001234567}, {"23:59:59.9999999", 863999999999}, {"00:00:00", 0},
      {"24:00:00", std::nullopt},         {"99:99:99", std::nullopt},         {"10:60:00", std::nullopt},
      {"10:30:60", std::nullopt},
  };
  for (const auto& [text, increments] : times) {
    SCOPED_TRACE(text);
    const auto time = parse_time(text, 7);
    EXPECT_EQ(time ? std::optional(time->increments) : std::nullopt, increments);
  }

  // An empty utc_days marks a text that must be refused.
  struct Offset {
    std::string_view text;
    std::optional<std::int32_t> utc_days;
    std::uint64_t utc_increments = 0;
  };
  const std::int32_t jan_15 = days_between(2024, 1, 15, kDayOne);
  // Subtracting the offset gives UTC and may change the day: 00:30 at +05:45 is 18:45 the day
  // before, 67500 s. Exactly 14 hours is accepted, one minute more is not.
  const Offset offsets[] = {
      {"2024-01-15 10:30:00.0000000 -05:00", jan_15, 558'000'000'000},
      {"2024-01-15 00:30:00.0000000 +05:45", jan_15 - 1, 675'000'000'000},
      {"2024-01-15 23:00:00.0000000 -14:00", jan_15 + 1, 468'000'000'000},
      {"2024-01-15 10:30:00.0000000 +14:01", std::nullopt},
      {"2024-01-15 10:30:00.0000000 -99:99", std::nullopt},
      {"2024-01-15 10:30:00.0000000 +05:60", std::nullopt},
      {"2024-13-15 10:30:00.0000000 +00:00", std::nullopt},
      {"2023-02-29 10:30:00.0000000 +00:00", std::nullopt},
      {"2024-01-15 99:99:99.0000000 +00:00", std::nullopt},
  };
  for (const auto& c : offsets) {
    SCOPED_TRACE(c.text);
    const auto value = parse_date_time_offset(c.text, 7);
    // Both must agree before either optional is dereferenced below.
    ASSERT_EQ(value.has_value(), c.utc_days.has_value());
    if (!value) continue;
    EXPECT_EQ(value->utc.date.days, *c.utc_days);
    EXPECT_EQ(value->utc.time.increments, c.utc_increments);
  }
}

}  // namespace
}  // namespace ve::db::sql_server
