// What a PrimeRx import works with: one row of import.csv, and the pharmacy's
// ship-from address and price level that every order built from a row carries.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/settings/settings_views.hpp"

namespace ve::prime_rx {

// One row of import.csv, every value exactly as written in the file.
struct DeliveryRecord {
  std::string OrderID;
  std::string FirstName;
  std::string LastName;
  std::string Add1;
  std::string Add2;
  std::string City;
  std::string State;
  std::string ZipCode;
  std::string PhoneNum;
  std::string RxList;
  std::string RxCount;  // carried along, never read as a number
  std::string Notes;
  bool operator==(const DeliveryRecord&) const = default;
};

struct DeliveryField {
  std::string_view name;
  std::string DeliveryRecord::*member;
};

// The twelve columns by name, in declaration order (the order of the JSON form
// and of the "missing field" check).
const std::array<DeliveryField, 12>& delivery_fields();

// An object with the twelve names as keys, in declaration order.
void to_json(nlohmann::ordered_json& j, const DeliveryRecord& record);

struct DefaultData {
  std::string defaultPriceLevelId;
  std::string defaultPriceLevelString;
  bool operator==(const DefaultData&) const = default;
};

}  // namespace ve::prime_rx
