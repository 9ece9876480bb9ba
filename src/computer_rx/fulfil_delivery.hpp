// Closing a ComputerRx order the courier reports delivered: its signature is
// fetched, its payment file and signature image are written for the pharmacy
// system, and its row gets status 2 with the delivery date. Without a payment
// file, or when its row cannot be marked, the order stays in progress and the
// next pass tries again.
#pragma once
#include <expected>
#include <optional>
#include <string>

#include "src/db/order_records.hpp"
#include "src/poller/order_status.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::computer_rx {

// A row of table `computer` at status 1.
struct InProgressOrder {
  std::string ticket_number;
  std::string tracking_number;
};

// The order's record with the stored delivery date, for the page's event; nothing
// when the fulfilment failed or the row is gone. Every step is logged when `verbose`.
std::optional<db::ComputerRecord> process_delivered_order(sqlite::Connection& pool,
                                                          const settings::CourierSettings& courier,
                                                          const settings::StoredComputerRXPharmacySettings& computer_rx,
                                                          const InProgressOrder& order,
                                                          const poller::OrderStatusResponse& answer, bool verbose);

// The payment file, the signature image (when `signature` holds one) and the row
// marked delivered. The row is found by the order's own ticket number, never by
// what the courier answered, and exactly one row must change.
std::expected<void, std::string> fulfill_deliveries(const InProgressOrder& order,
                                                    const poller::OrderStatusResponse& answer,
                                                    const std::optional<std::string>& signature,
                                                    const settings::StoredComputerRXPharmacySettings& computer_rx,
                                                    sqlite::Connection& pool, bool verbose);

}  // namespace ve::computer_rx
