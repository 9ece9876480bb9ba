// When a delivered PrimeRx order was delivered, as table `prime` and export.csv
// carry it.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/poller/order_status.hpp"

namespace ve::prime_rx {

struct DeliveryDate {
  std::string date;
  std::string_view source;             // "status update" or "current time (fallback)", for the log line
  std::optional<std::string> refused;  // the courier's `Date` text when it was no date
};

// The `Date` text, unchanged, of the first update whose description mentions
// "delivered" in any case, when it reads as a date and time; otherwise (no such
// update, or its text is something else) `now` in UTC as RFC 3339 with "+00:00".
DeliveryDate delivery_date(const std::vector<poller::StatusUpdate>& updates, std::chrono::system_clock::time_point now);

// "2025-03-04T15:20:11", with an optional fraction of a second and an optional
// offset ("Z" or "+05:00"), every part in its calendar range.
bool is_date_time(std::string_view text);

}  // namespace ve::prime_rx
