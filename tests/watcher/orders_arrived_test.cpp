// The texts a folder watcher tells the page and the desktop when a run ends.
#include "src/watcher/orders_arrived.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ve::watcher {
namespace {

TEST(OrdersArrived, TheRunTimeOnATwelveHourClock) {
  struct Case {
    int month, day, hour;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{
           {3, 7, 9, "03/07/2025 09:05:07 AM"},
           {3, 7, 0, "03/07/2025 12:05:07 AM"},
           {3, 7, 12, "03/07/2025 12:05:07 PM"},
           {3, 7, 14, "03/07/2025 02:05:07 PM"},
           {12, 31, 13, "12/31/2025 01:05:07 PM"},
       }) {
    std::tm t{};
    t.tm_year = 125, t.tm_mon = c.month - 1, t.tm_mday = c.day, t.tm_hour = c.hour, t.tm_min = 5, t.tm_sec = 7;
    EXPECT_EQ(arrival_time(t), c.text);
  }
}

TEST(OrdersArrived, TheNotificationCountsTheOrders) {
  EXPECT_EQ(new_orders_text(1), "1 new order received");
  EXPECT_EQ(new_orders_text(2), "2 new orders received");
}

}  // namespace
}  // namespace ve::watcher
