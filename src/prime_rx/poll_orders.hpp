// The PrimeRx orders a pass follows: those booked with the courier and not yet
// delivered or canceled (status 1), as the database returns them.
#pragma once
#include <expected>
#include <string>
#include <vector>

#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

struct InProgressOrder {
  std::string order_id;
  std::string tracking_number;  // empty when none was stored
};

// The error is the database's text, or the decoding's for a row that is not two texts.
std::expected<std::vector<InProgressOrder>, std::string> in_progress_orders(sqlite::Connection& pool);

}  // namespace ve::prime_rx
