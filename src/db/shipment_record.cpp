/*
 * Decodes a shipments row into a ShipmentRecord, reading each column through RowReader and passing
 * the result to take, which fills the member or keeps the error.
 */
#include "src/db/shipment_record.hpp"

namespace ve::db {
namespace {

// Returns false on a failed read and leaves the member as it was, so that calls can be chained
// with &&.
template <class T>
bool take(Decoded<T> read, T& member, std::string& failure) {
  if (!read) {
    failure = std::move(read.error());
    return false;
  }
  member = std::move(*read);
  return true;
}

}  // namespace

Decoded<ShipmentRecord> decode_shipment_record(const sqlite::Statement& row) {
  const RowReader r(row);
  ShipmentRecord s;
  std::string failure;
  // The && chain stops at the first failed column, so failure holds that column's message. NULL
  // becomes 0 in id and the empty text in status and date_entered; the optional members keep it as
  // no value.
  const bool ok = take(r.int64("id"), s.id, failure) && take(r.optional_text("order_id"), s.order_id, failure) &&
                  take(r.optional_text("pharmacy_software"), s.pharmacy_software, failure) &&
                  take(r.optional_text("tracking_number"), s.tracking_number, failure) &&
                  take(r.optional_text("pharmacy_reference"), s.pharmacy_reference, failure) &&
                  take(r.optional_text("sales_receipt"), s.sales_receipt, failure) &&
                  take(r.text("status"), s.status, failure) && take(r.text("date_entered"), s.date_entered, failure) &&
                  take(r.optional_text("date_completed"), s.date_completed, failure) &&
                  take(r.optional_text("sale_transaction_id"), s.sale_transaction_id, failure) &&
                  take(r.optional_text("shipment_id"), s.shipment_id, failure);
  if (!ok) return std::unexpected(std::move(failure));
  return s;
}

}  // namespace ve::db
