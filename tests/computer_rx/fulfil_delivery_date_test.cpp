// The delivery date taken from the courier's status history.
#include "src/computer_rx/fulfil_delivery_date.hpp"

#include <gtest/gtest.h>

namespace ve::computer_rx {
namespace {

// Checks which entry of a courier's status history supplies the delivery date and how that date is
// written. This helper turns pairs of description and date into a response, keeping their order,
// which matters because the first match decides. The tests pass it to get_delivery_date_time,
// whose last argument adds the time of day; an empty string is the answer when no date can be
// given.
poller::OrderStatusResponse history(std::vector<std::pair<std::string, std::string>> entries) {
  poller::OrderStatusResponse answer;
  answer.tracking_number = "TRK1";
  // The pairs name the description first, but the status update takes the date first, so the two
  // are swapped here.
  for (auto& [description, date] : entries) answer.status_updates.push_back({date, description, false, ""});
  return answer;
}

TEST(ComputerRxDeliveryDate, CourierDatesWithAndWithoutTime) {
  struct Case {
    std::string date;
    std::string with_time;
    std::string date_only;
  };
  // The time is cut to the minute and the hour has no leading zero: 14:05:09.5 becomes 2:05 PM and
  // 00:00 becomes 12:00 AM.
  const Case cases[] = {
      {"2025-03-07T14:05:09.5", "03/07/2025 2:05 PM", "03/07/2025"},
      {"2025-03-07T14:05:09", "03/07/2025 2:05 PM", "03/07/2025"},
      {"2025-12-31T00:00:00.123456789123", "12/31/2025 12:00 AM", "12/31/2025"},
      {"2025-01-02T12:59:00", "01/02/2025 12:59 PM", "01/02/2025"},
      {"2025-01-02T09:07:00", "01/02/2025 9:07 AM", "01/02/2025"},
      {"2024-02-29T23:59:59", "02/29/2024 11:59 PM", "02/29/2024"},
      // A zone, a blank for the T, short fields, impossible dates: unreadable.
      {"2025-03-07T14:05:09Z", "", ""},
      {"2025-03-07T14:05:09+01:00", "", ""},
      {"2025-03-07 14:05:09", "", ""},
      {"2025-3-07T14:05:09", "", ""},
      {"2025-03-07T14:05", "", ""},
      {"2025-03-07T14:05:09.", "", ""},
      {"2025-02-29T10:00:00", "", ""},
      {"2025-13-01T10:00:00", "", ""},
      {"2025-03-07T24:00:00", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // The unreadable date of the earlier entry must do no harm, since that entry is not a
    // delivery.
    const auto answer = history({{"Picked up", "garbage"}, {"Delivered", c.date}});
    EXPECT_EQ(get_delivery_date_time(answer, false, true), c.with_time) << c.date;
    EXPECT_EQ(get_delivery_date_time(answer, false, false), c.date_only) << c.date;
  }
}

TEST(ComputerRxDeliveryDate, OnlyTheFirstExactDeliveredEntryCounts) {
  // A different letter case or a trailing blank is enough to make the description not match.
  EXPECT_EQ(get_delivery_date_time(history({{"delivered", "2025-03-07T14:05:09"}}), false, true), "");
  EXPECT_EQ(get_delivery_date_time(history({{"Delivered ", "2025-03-07T14:05:09"}}), false, true), "");
  EXPECT_EQ(get_delivery_date_time(history({}), false, true), "");
  // The first one's date is unreadable; the second is not looked at.
  EXPECT_EQ(get_delivery_date_time(
                history({{"Delivered", "2025-03-07T14:05:09Z"}, {"Delivered", "2025-03-08T10:00:00"}}), false, true),
            "");
  EXPECT_EQ(get_delivery_date_time(
                history({{"Delivered", "2025-03-07T14:05:09"}, {"Delivered", "2025-03-08T10:00:00"}}), false, false),
            "03/07/2025");
}

}  // namespace
}  // namespace ve::computer_rx
