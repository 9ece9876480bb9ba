/*
 * Writes each order as its id and bracketed tracking number; an empty number still leaves the
 * brackets: "A1001 ()".
 */
#include "src/prime_rx/poll_order_list.hpp"

namespace ve::prime_rx {

std::vector<std::string> format_order_list(const std::vector<std::pair<std::string, std::string>>& orders) {
  std::vector<std::string> out;
  out.reserve(orders.size());
  for (const auto& [order_id, tracking_number] : orders) out.push_back(order_id + " (" + tracking_number + ")");
  return out;
}

}  // namespace ve::prime_rx
