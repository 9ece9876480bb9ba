// The PioneerRx store read for its import and its preview: the complete shipments
// that the store still holds, each with the facts of its line.
#pragma once
#include <optional>

#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/pioneer_shipments.hpp"
#include "src/legacy_import/store_index.hpp"
#include "src/legacy_import/store_orders.hpp"

namespace ve::legacy_import {

inline constexpr LineFaultTexts kPioneerFaultTexts{
    .read = "Failed to read legacy PioneerApi line: ",
    .parse = "Failed to parse legacy PioneerApi line as JSON: ",
};

// `shipment(PioneerShipment&, const std::optional<DocumentFacts>&)` false to stop the read.
template <class Counts, class Shipment>
std::expected<void, std::string> for_each_pioneer_shipment(StoreFile& file, const StoreIndex& index, const LineLog& log,
                                                           Counts& counts, Shipment&& shipment) {
  std::optional<DocumentFacts> facts;
  return for_each_order(
      file, log, kPioneerFaultTexts, counts, pioneer_shipment,
      [&](const StoreLine& line, const PioneerShipment& s) {
        if (!s.complete()) return LineVerdict::missing_fields;
        facts = scan_document(line.text);
        return index.removes(line.number, facts && facts->id ? &*facts->id : nullptr) ? LineVerdict::removed
                                                                                      : LineVerdict::order;
      },
      [&](const StoreLine&, PioneerShipment& s) { return shipment(s, facts); });
}

}  // namespace ve::legacy_import
