// When a delivered PrimeRx order was delivered, as table `prime` and export.csv
// carry it.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "src/poller/order_status.hpp"

namespace ve::prime_rx {

struct DeliveryDate {
  std::string date;
  std::string_view source;  // "status update" or "current time (fallback)", for the log line
};

// The `Date` text, unchanged, of the first update whose description mentions
// "delivered" in any case; without one, `now` in UTC as RFC 3339 with "+00:00".
DeliveryDate delivery_date(const std::vector<poller::StatusUpdate>& updates, std::chrono::system_clock::time_point now);

}  // namespace ve::prime_rx
