// The fields that the predecessor's PrimeRx and ComputerRx order records share. Each
// record's reader gives them their keys and positions; both spell them alike but
// for the comments ("comments" in PrimeRx lines, "Comments" in ComputerRx lines).
// Texts are kept exactly as stored, dates and numbers in texts included.
#pragma once
#include <string>

namespace ve::legacy {

struct LegacyOrderFields {
  std::string document_id;  // "_id": the stored document, as named by the store's deletion lines
  std::string description;
  std::string rx_list;
  std::string comments;
  std::string reference_number;
  std::string price_set_text;
  std::string price_set_id;
  bool refrigerated = false;
  std::string declared_value;
  std::string collection_location_contact_name;
  std::string collection_location_company_name;
  std::string collection_location_address_line_1;
  std::string collection_location_address_line_2;
  std::string collection_location_city;
  std::string collection_location_state;
  std::string collection_location_postal_code;
  std::string collection_location_country;
  std::string collection_location_comments;
  std::string collection_location_email;
  std::string collection_location_phone;
  std::string collection_location_category;
  std::string collection_location_latitude_longitude;
  std::string delivery_location_contact_name;
  std::string delivery_location_company_name;
  std::string delivery_location_address_line_1;
  std::string delivery_location_address_line_2;
  std::string delivery_location_city;
  std::string delivery_location_state;
  std::string delivery_location_postal_code;
  std::string delivery_location_country;
  std::string delivery_location_comments;
  std::string delivery_location_email;
  std::string delivery_location_phone;
  std::string delivery_location_category;
  std::string delivery_location_latitude_longitude;
  bool collection_signature_required = false;
  bool delivery_signature_required = false;
  std::string suppress_user_notification;
  std::string tracking_number;
  std::string created_date;
  std::string delivery_date;

  bool operator==(const LegacyOrderFields&) const = default;
};

}  // namespace ve::legacy
