// One row of table `shipments`, as the PioneerRx shipment poller reads the open
// ones. It never goes to the page, so it has no JSON form.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "src/db/row_reader.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::db {

struct ShipmentRecord {
  std::int64_t id = 0;
  std::optional<std::string> order_id;
  std::optional<std::string> pharmacy_software;
  std::optional<std::string> tracking_number;
  std::optional<std::string> pharmacy_reference;
  std::optional<std::string> sales_receipt;
  std::string status;
  std::string date_entered;
  std::optional<std::string> date_completed;
  std::optional<std::string> sale_transaction_id;
  std::optional<std::string> shipment_id;
  bool operator==(const ShipmentRecord&) const = default;
};

// Every column by name; the first one missing or not decodable ends the decoding.
Decoded<ShipmentRecord> decode_shipment_record(const sqlite::Statement& row);

}  // namespace ve::db
