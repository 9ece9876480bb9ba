/*
 * Builds the database record for one import row from the row itself, the stored pickup location
 * and the default price level. Fields that are not set here keep the values of a
 * default-constructed record.
 */
#include "src/prime_rx/record_builder.hpp"

#include <chrono>

#include "src/db/pickup_location.hpp"
#include "src/prime_rx/local_time.hpp"
#include "src/text/utf8.hpp"

namespace ve::prime_rx {
namespace {

constexpr std::string_view kCountry = "USA";

}  // namespace

std::string order_description(std::string_view rx_list) {
  std::string text = "The Order Contains: \n";
  for (;;) {
    // With no slash left, substr(0, npos) takes the whole rest, so the last piece is added before
    // the return. "111/222" gives the heading, then 111 and 222 on lines of their own; an empty
    // list gives the heading and one empty line.
    const std::size_t slash = rx_list.find('/');
    text.append(rx_list.substr(0, slash)).push_back('\n');
    if (slash == std::string_view::npos) return text;
    rx_list.remove_prefix(slash + 1);
  }
}

std::string first_five_characters(std::string_view text) {
  std::size_t end = 0;
  // Each step moves end past a whole code point, so the cut never splits a multi-byte character.
  // "12345-6789" gives "12345", and a shorter text comes back whole.
  for (int taken = 0; taken < 5 && end < text.size(); ++taken) end += text::decode_utf8(text.substr(end)).length;
  return std::string(text.substr(0, end));
}

db::PrimeRecord build_prime_record(const DeliveryRecord& row, const settings::StoredLocation& location,
                                   const DefaultData& defaults) {
  db::PrimeRecord r;
  r.order_id = row.OrderID;
  r.description = order_description(row.RxList);
  r.rx_list = row.RxList;
  r.comments = row.Notes;
  r.reference_number = row.OrderID;
  r.price_set_text = defaults.defaultPriceLevelString;
  r.price_set_id = defaults.defaultPriceLevelId;

  r.collection_location = db::pickup_location(location);

  db::OrderLocation& to = r.delivery_location;
  to.contact_name = row.FirstName + " " + row.LastName;
  to.address_line_1 = row.Add1;
  to.address_line_2 = row.Add2;
  to.city = row.City;
  to.state = row.State;
  to.postal_code = first_five_characters(row.ZipCode);
  to.country = kCountry;
  to.phone = row.PhoneNum;

  r.status = db::order_status::fresh;
  r.created_date = local_date_time(std::chrono::system_clock::now());
  r.notes = row.Notes;
  return r;
}

}  // namespace ve::prime_rx
