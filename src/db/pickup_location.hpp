// The pickup address of an order taken in from a pharmacy system: the pharmacy's
// stored ship-from location.
#pragma once
#include "src/db/order_records.hpp"
#include "src/settings/settings_views.hpp"

namespace ve::db {

// Orders are picked up in the US; the pharmacy's suite is deliberately left out.
OrderLocation pickup_location(const settings::StoredLocation& pharmacy);

}  // namespace ve::db
