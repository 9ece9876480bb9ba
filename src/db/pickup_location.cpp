/*
 * Copies a pharmacy's stored location into an order's pickup address; members not set here, such
 * as address_line_2 and email, stay empty.
 */
#include "src/db/pickup_location.hpp"

namespace ve::db {

OrderLocation pickup_location(const settings::StoredLocation& pharmacy) {
  OrderLocation from;
  from.contact_name = pharmacy.contact;
  from.company_name = pharmacy.company;
  from.address_line_1 = pharmacy.address1;
  from.city = pharmacy.city;
  from.state = pharmacy.state;
  from.postal_code = pharmacy.zipCode;
  from.country = "USA";
  from.phone = pharmacy.phoneNumber;
  return from;
}

}  // namespace ve::db
