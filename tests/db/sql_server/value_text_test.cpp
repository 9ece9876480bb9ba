// The driver's text forms of money values, read into ten-thousandths.
#include "src/db/sql_server/value_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ve::db::sql_server {
namespace {

TEST(ValueText, MoneyReadsEveryValueOfTheTypeAndNothingBeyond) {
  constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int64_t>::max();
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

}  // namespace
}  // namespace ve::db::sql_server
