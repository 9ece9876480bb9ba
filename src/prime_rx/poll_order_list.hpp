// The orders a pass is about to check, as its log line lists them.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ve::prime_rx {

// One "A1001 (TRK9)" per (order id, tracking number) pair, in order; callers
// join them with ", ".
std::vector<std::string> format_order_list(const std::vector<std::pair<std::string, std::string>>& orders);

}  // namespace ve::prime_rx
