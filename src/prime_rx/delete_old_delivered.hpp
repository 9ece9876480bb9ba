// Delivered PrimeRx orders stay in table `prime` for the configured number of days
// so the page can show them, then go. An order delivered on UTC date D goes from
// date D + days + 1 on; one without a delivery date never does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

// Deletes them and answers the ids of exactly the rows deleted, in one statement,
// so the page is told of nothing else. A negative `days` makes no valid cutoff and
// deletes nothing.
sqlite::Result<std::vector<std::string>> delete_old_delivered_prime(std::int64_t days, sqlite::Connection& pool);

}  // namespace ve::prime_rx
