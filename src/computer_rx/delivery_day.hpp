// The day of a ComputerRx delivery date as the poller stores it ("03/07/2025 2:05 PM"):
// only the date counts.
#pragma once
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace ve::computer_rx {

// The text trimmed and cut at its first white space.
std::string_view date_part(std::string_view text);

// The date part read as "%m/%d/%Y" (one or two digits for month and day, the year
// as written, up to six digits and a sign).
std::expected<std::chrono::year_month_day, std::string> parse_delivery_day(std::string_view delivery_date);

}  // namespace ve::computer_rx
