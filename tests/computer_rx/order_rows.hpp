// Rows of table `computer` for the ComputerRx tests, written and read back
// through plain SQL on a migrated database.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>

#include "src/db/order_records.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::testing {

// A row with the given key columns; NULL where a value is absent.
inline void insert_order(sqlite::Connection& db, const std::optional<std::string>& ticket,
                         const std::optional<std::string>& tracking, int status,
                         const std::optional<std::string>& delivery_date = "") {
  auto stmt = db.prepare(
      "INSERT INTO computer (ticket_number, description, tracking_number, status, delivery_date, created_date) "
      "VALUES (?, 'The Order Contains: \n', ?, ?, ?, '3/7/2025  9:05 AM')");
  if (!stmt) throw std::runtime_error(stmt.error().message);
  // The return type is spelled out because the two branches return different types, a string and a
  // null pointer, which a lambda cannot deduce by itself.
  auto value = [](const std::optional<std::string>& v) -> sqlite::Value {
    if (v) return *v;
    return nullptr;
  };
  (void)stmt->bind(1, value(ticket));
  (void)stmt->bind(2, value(tracking));
  (void)stmt->bind(3, std::int64_t{status});
  (void)stmt->bind(4, value(delivery_date));
  // The insert runs in this step, not when it is prepared, so a constraint error would surface
  // here and stop the test.
  if (auto done = stmt->step(); !done) throw std::runtime_error(done.error().message);
}

// The columns a pass changes on an order, for checks that do not need the full record.
struct StoredOrder {
  int status = 0;
  std::string delivery_date;
};

inline std::optional<StoredOrder> stored_order(sqlite::Connection& db, const std::string& ticket) {
  // A NULL date is read as empty text, because taking a string out of a NULL column would throw.
  // The two cases therefore look the same to the caller.
  auto stmt = db.prepare("SELECT status, ifnull(delivery_date, '') FROM computer WHERE ticket_number = ?");
  if (!stmt) throw std::runtime_error(stmt.error().message);
  (void)stmt->bind(1, ticket);
  auto row = stmt->step();
  // A failed step is reported like a missing row, so an empty result does not prove that the order
  // is gone.
  if (!row || !*row) return std::nullopt;
  return StoredOrder{static_cast<int>(std::get<std::int64_t>(stmt->column(0))), std::get<std::string>(stmt->column(1))};
}

inline db::ComputerRecord read_record(sqlite::Connection& db, const std::string& ticket) {
  auto stmt = db.prepare("SELECT * FROM computer WHERE ticket_number = ?");
  if (!stmt) throw std::runtime_error(stmt.error().message);
  (void)stmt->bind(1, ticket);
  // Here a missing row throws, since the caller expects the record to exist. The step also places
  // the statement on the row that is decoded next.
  if (auto row = stmt->step(); !row || !*row) throw std::runtime_error("no row for " + ticket);
  auto record = db::decode_computer_record(*stmt);
  if (!record) throw std::runtime_error(record.error());
  return *record;
}

}  // namespace ve::testing
