// The PioneerRx shipment poller's two statements on table shipments. Each opens a
// connection of its own on the local database URL and closes it before returning.
#pragma once
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "src/db/shipment_record.hpp"
#include "src/poller/poller_error.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::pioneer_api {

// DatabaseError with the driver's message.
poller::PollerError map_db_error(const sqlite::Error& error);

// Every row not yet "delivered" or "canceled", read only: a missing file is an
// error, never created. The first row that does not decode fails the whole call.
std::expected<std::vector<db::ShipmentRecord>, poller::PollerError> get_active_shipments(std::string_view database_url);

// Status "delivered", date_completed now in UTC ("…+00:00"); false when no row has the id.
std::expected<bool, poller::PollerError> mark_shipment_delivered(std::string_view database_url, std::int64_t id);

}  // namespace ve::pioneer_api
