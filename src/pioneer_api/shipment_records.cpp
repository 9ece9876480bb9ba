/*
 * Reads the open shipments and marks single ones as delivered in the local SQLite database. Both
 * functions open, prepare and step, stop at the first failure and turn the driver's error into a
 * PollerError, so callers see one error type.
 */
#include "src/pioneer_api/shipment_records.hpp"

#include <chrono>

#include "src/db/local_database.hpp"
#include "src/text/timestamps.hpp"

namespace ve::pioneer_api {
namespace {

using poller::PollerError;

std::unexpected<PollerError> database_failure(const sqlite::Error& error) {
  return std::unexpected(map_db_error(error));
}

}  // namespace

PollerError map_db_error(const sqlite::Error& error) { return {PollerError::Kind::DatabaseError, error.message}; }

std::expected<std::vector<db::ShipmentRecord>, PollerError> get_active_shipments(std::string_view database_url) {
  auto connection = db::open_database(db::read_only_url(database_url));
  if (!connection) return database_failure(connection.error());
  // In SQL a NULL status makes NOT IN yield NULL, so rows without a status are not returned.
  auto query = connection->prepare("SELECT * FROM shipments WHERE status NOT IN ('delivered', 'canceled')");
  if (!query) return database_failure(query.error());
  std::vector<db::ShipmentRecord> shipments;
  for (;;) {
    auto row = query->step();
    if (!row) return database_failure(row.error());
    // A false step means that the rows are used up, not that something failed.
    if (!*row) break;
    // Decodes the row the query stands on, so it has to run before the next step.
    auto shipment = db::decode_shipment_record(*query);
    if (!shipment) return std::unexpected(PollerError{PollerError::Kind::DatabaseError, std::move(shipment.error())});
    shipments.push_back(std::move(*shipment));
  }
  return shipments;
}

std::expected<bool, PollerError> mark_shipment_delivered(std::string_view database_url, std::int64_t id) {
  auto connection = db::open_database(database_url);
  if (!connection) return database_failure(connection.error());
  auto update = connection->prepare("UPDATE shipments SET date_completed = ?, status = ? WHERE id = ?");
  if (!update) return database_failure(update.error());
  // The order must follow the question marks in the statement, which SQLite numbers from 1. The
  // old status is not tested, so marking a delivered row again renews its completion time.
  const sqlite::Value values[] = {text::rfc3339_timestamp(std::chrono::system_clock::now()), std::string("delivered"),
                                  id};
  for (int index = 1; const auto& value : values)
    if (auto bound = update->bind(index++, value); !bound) return database_failure(bound.error());
  if (auto done = update->step(); !done) return database_failure(done.error());
  // The connection is new: every change it counts is this statement's.
  return connection->total_changes() > 0;
}

}  // namespace ve::pioneer_api
