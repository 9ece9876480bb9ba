// A new PrimeRx order from one import row: the pharmacy's address is where the
// courier collects, the row's recipient where it delivers; everything else starts
// blank, status new, created now (local time).
#pragma once
#include "src/db/order_records.hpp"
#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

// Reads the clock once; touches nothing else.
db::PrimeRecord build_prime_record(const DeliveryRecord& row, const settings::StoredLocation& location,
                                   const DefaultData& defaults);

// "The Order Contains: " and a LF, then every "/"-separated piece of the list
// (empty ones too), each followed by a LF.
std::string order_description(std::string_view rx_list);

// The first five characters (code points, not bytes) of a valid UTF-8 text.
std::string first_five_characters(std::string_view text);

}  // namespace ve::prime_rx
