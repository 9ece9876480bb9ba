// The predecessor's PioneerRx API shipments as rows of table shipments: the texts a
// shipment needs, trimmed, and how its last stored state decides the row's status.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/legacy/pioneer_order_record.hpp"
#include "src/legacy_import/document_facts.hpp"

namespace ve::legacy_import {

// The four texts trimmed of Unicode white space, absent ones empty.
struct PioneerShipment {
  std::string tracking_number;
  std::string sales_transaction_id;
  std::string sales_receipt;
  std::string shipment_id;
  std::optional<std::int64_t> created_at;  // "$$date" of createdAt

  // A tracking number, a sale transaction id and a shipment id.
  bool complete() const;
};

// The line's record as a shipment, or the reader's error text.
std::expected<PioneerShipment, std::string> pioneer_shipment(std::string_view line);

// The predecessor marked the shipment "delivered" or "closed" (any letter case).
bool finished_by_predecessor(const std::optional<DocumentFacts>& facts);

extern const std::string_view kPioneerApi;
extern const std::string_view kKnownShipmentIds;
extern const std::string_view kInsertShipment;  // 11 parameters

}  // namespace ve::legacy_import
