#include "src/prime_rx/poll_delivery_date.hpp"

#include <algorithm>

#include "src/text/timestamps.hpp"

namespace ve::prime_rx {
namespace {

// ASCII folding matches what full Unicode lower-casing would: no other code
// point lower-cases to a letter of "delivered".
bool mentions_delivered(std::string_view description) {
  std::string lower(description);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
  return lower.find("delivered") != std::string::npos;
}

}  // namespace

DeliveryDate delivery_date(const std::vector<poller::StatusUpdate>& updates, std::chrono::system_clock::time_point now) {
  const auto found = std::find_if(updates.begin(), updates.end(),
                                  [](const poller::StatusUpdate& u) { return mentions_delivered(u.description); });
  if (found != updates.end()) return {found->date, "status update"};
  return {text::rfc3339_timestamp(now), "current time (fallback)"};
}

}  // namespace ve::prime_rx
