// When a delivered ComputerRx order was delivered, from the courier's status
// history: the first entry described exactly "Delivered", its "Date" read as a
// local date-time without zone ("2025-03-07T14:05:09", an optional fraction).
#pragma once
#include <string>

#include "src/poller/order_status.hpp"

namespace ve::computer_rx {

// The delivered entry's date, "03/07/2025 2:05 PM" with the time, "03/07/2025"
// without; "" when there is none or its date cannot be read (both logged when
// `verbose`).
std::string get_delivery_date_time(const poller::OrderStatusResponse& answer, bool verbose, bool with_time);

}  // namespace ve::computer_rx
