// The orders of the PrimeRx and ComputerRx systems as the backend carries them
// between table `prime` or `computer`, the background tasks and the page: one row
// decoded by column name into a record, and the record's JSON form, camelCase keys
// in column order, no key ever left out.
//
// visit_columns walks a record's stored columns in table order as (column name,
// JSON key, member), so a statement that writes or reads all of them is built from
// the same list.
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "src/db/row_reader.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::db {

// `status` of both tables.
namespace order_status {
inline constexpr std::int32_t canceled = -1;
inline constexpr std::int32_t fresh = 0;
inline constexpr std::int32_t in_progress = 1;
inline constexpr std::int32_t delivered = 2;
}  // namespace order_status

// The pickup ("collection") or delivery address: 13 columns behind the group's prefix.
struct OrderLocation {
  std::string contact_name, company_name, address_line_1, address_line_2, city, state, postal_code, country, comments,
      email, phone, category, latitude_longitude;
  bool operator==(const OrderLocation&) const = default;
};

// The columns both tables share, in table order after the order's key.
struct OrderDetails {
  std::string description, rx_list, comments, reference_number, price_set_text, price_set_id;
  bool refrigerated = false;
  std::string declared_value;
  OrderLocation collection_location, delivery_location;
  bool collection_signature_required = false;
  bool delivery_signature_required = false;
  std::string suppress_user_notification, tracking_number;
  std::int32_t status = order_status::fresh;
  std::string created_date, delivery_date;
  bool operator==(const OrderDetails&) const = default;
};

struct PrimeRecord : OrderDetails {
  std::string order_id;
  std::string notes;
  // Table `prime` has no such column: false unless a query supplies one.
  bool zip_service_area = false;
  bool operator==(const PrimeRecord&) const = default;
};

struct ComputerRecord : OrderDetails {
  std::string ticket_number;
  bool operator==(const ComputerRecord&) const = default;
};

struct ColumnName {
  std::string column;
  std::string key;
};
using LocationColumns = std::array<ColumnName, 13>;
const LocationColumns& collection_location_columns();
const LocationColumns& delivery_location_columns();

template <class L, class Visit>
requires std::same_as<std::remove_const_t<L>, OrderLocation>
void visit_location(L& l, const LocationColumns& n, Visit& visit) {
  visit(n[0].column, n[0].key, l.contact_name);
  visit(n[1].column, n[1].key, l.company_name);
  visit(n[2].column, n[2].key, l.address_line_1);
  visit(n[3].column, n[3].key, l.address_line_2);
  visit(n[4].column, n[4].key, l.city);
  visit(n[5].column, n[5].key, l.state);
  visit(n[6].column, n[6].key, l.postal_code);
  visit(n[7].column, n[7].key, l.country);
  visit(n[8].column, n[8].key, l.comments);
  visit(n[9].column, n[9].key, l.email);
  visit(n[10].column, n[10].key, l.phone);
  visit(n[11].column, n[11].key, l.category);
  visit(n[12].column, n[12].key, l.latitude_longitude);
}

template <class D, class Visit>
requires std::same_as<std::remove_const_t<D>, OrderDetails>
void visit_details(D& d, Visit& visit) {
  using namespace std::string_view_literals;
  visit("description"sv, "description"sv, d.description);
  visit("rx_list"sv, "rxList"sv, d.rx_list);
  visit("comments"sv, "comments"sv, d.comments);
  visit("reference_number"sv, "referenceNumber"sv, d.reference_number);
  visit("price_set_text"sv, "priceSetText"sv, d.price_set_text);
  visit("price_set_id"sv, "priceSetId"sv, d.price_set_id);
  visit("refrigerated"sv, "refrigerated"sv, d.refrigerated);
  visit("declared_value"sv, "declaredValue"sv, d.declared_value);
  visit_location(d.collection_location, collection_location_columns(), visit);
  visit_location(d.delivery_location, delivery_location_columns(), visit);
  visit("collection_signature_required"sv, "collectionSignatureRequired"sv, d.collection_signature_required);
  visit("delivery_signature_required"sv, "deliverySignatureRequired"sv, d.delivery_signature_required);
  visit("suppress_user_notification"sv, "suppressUserNotification"sv, d.suppress_user_notification);
  visit("tracking_number"sv, "trackingNumber"sv, d.tracking_number);
  visit("status"sv, "status"sv, d.status);
  visit("created_date"sv, "createdDate"sv, d.created_date);
  visit("delivery_date"sv, "deliveryDate"sv, d.delivery_date);
}

// The 43 columns of `prime` after `id`; `zip_service_area` is not among them.
template <class R, class Visit>
requires std::same_as<std::remove_const_t<R>, PrimeRecord>
void visit_columns(R& r, Visit&& visit) {
  using namespace std::string_view_literals;
  visit("order_id"sv, "orderId"sv, r.order_id);
  visit_details(static_cast<std::conditional_t<std::is_const_v<R>, const OrderDetails, OrderDetails>&>(r), visit);
  visit("notes"sv, "notes"sv, r.notes);
}

// The 42 columns of `computer` after `id`.
template <class R, class Visit>
requires std::same_as<std::remove_const_t<R>, ComputerRecord>
void visit_columns(R& r, Visit&& visit) {
  using namespace std::string_view_literals;
  visit("ticket_number"sv, "ticketNumber"sv, r.ticket_number);
  visit_details(static_cast<std::conditional_t<std::is_const_v<R>, const OrderDetails, OrderDetails>&>(r), visit);
}

// The row must have every column of the record (any order, others ignored); the
// first one missing or not decodable ends the decoding.
Decoded<PrimeRecord> decode_prime_record(const sqlite::Statement& row);
Decoded<ComputerRecord> decode_computer_record(const sqlite::Statement& row);

// 44 keys, the last "zipServiceArea"; 42 keys for a ComputerRx order.
void to_json(nlohmann::ordered_json& j, const PrimeRecord& record);
void to_json(nlohmann::ordered_json& j, const ComputerRecord& record);

}  // namespace ve::db
