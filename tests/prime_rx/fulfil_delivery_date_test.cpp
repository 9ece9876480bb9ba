// Which courier texts count as a delivery date.
#include "src/prime_rx/fulfil_delivery_date.hpp"

#include <gtest/gtest.h>

namespace ve::prime_rx {
namespace {

// Checks which texts pass as a date and time, by form and by calendar, and then how a delivery
// date is chosen from the courier's updates, with the current time standing in when the chosen
// text is refused.
TEST(DeliveryDate, OnlyACalendarDateAndTimeIsTaken) {
  const std::pair<std::string, bool> cases[] = {
      {"2025-03-04T15:20:11", true},
      {"2025-03-04T15:20:11.25", true},
      {"2025-03-04T15:20:11.250+00:00", true},
      {"2025-03-04T15:20:11Z", true},
      {"2025-03-04T23:59:59-05:00", true},
      {"2024-02-29T00:00:00", true},
      {"", false},
      {"yesterday", false},
      {"2025-02-29T00:00:00", false},
      {"2025-13-01T00:00:00", false},
      {"2025-04-31T00:00:00", false},
      {"2025-03-04 15:20:11", false},
      {"2025-03-04T24:00:00", false},
      {"2025-03-04T15:60:00", false},
      {"2025-03-04T15:20:11.", false},
      {"2025-03-04T15:20:11+5", false},
      {"2025-03-04T15:20:11\n", false},
      {"2025-03-04T15:20:11,X", false},
      {"2025-3-04T15:20:11", false},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(is_date_time(text), date) << text;
}

TEST(DeliveryDate, ATextThatIsNoDateGivesTheFallbackAndIsNamed) {
  // A fixed time, 15:00 UTC on 4 March 2025, so the fallback can be compared as exact text.
  const auto now = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + std::chrono::hours{15};
  const std::vector<poller::StatusUpdate> updates = {{"2025-03-01T09:00:00", "In transit", false, ""},
                                                     {"soon", "Delivered", false, ""},
                                                     {"2025-03-04T10:00:00", "Delivered again", false, ""}};
  // "In transit" is passed over and the first delivered update is used. Its "soon" is refused, and
  // the later update with a good date is not tried.
  const auto refused = delivery_date(updates, now);
  EXPECT_EQ(refused.date, "2025-03-04T15:00:00+00:00");
  EXPECT_EQ(refused.source, "current time (fallback)");
  EXPECT_EQ(refused.refused, "soon");

  // Alone, the third update is taken, so its wording "Delivered again" does count as delivered;
  // above, it lost only to the earlier one.
  const auto taken = delivery_date({updates[2]}, now);
  EXPECT_EQ(taken.date, "2025-03-04T10:00:00");
  EXPECT_EQ(taken.source, "status update");
  EXPECT_FALSE(taken.refused);
}

}  // namespace
}  // namespace ve::prime_rx
