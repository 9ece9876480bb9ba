/*
 * Ties each column name of an import row to its DeliveryRecord member in one table, which to_json
 * walks to build a row's JSON object.
 */
#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

const std::array<DeliveryField, 12>& delivery_fields() {
  // Built once, at the first call; later calls share it by reference.
  static const std::array<DeliveryField, 12> fields{{
      {"OrderID", &DeliveryRecord::OrderID},
      {"FirstName", &DeliveryRecord::FirstName},
      {"LastName", &DeliveryRecord::LastName},
      {"Add1", &DeliveryRecord::Add1},
      {"Add2", &DeliveryRecord::Add2},
      {"City", &DeliveryRecord::City},
      {"State", &DeliveryRecord::State},
      {"ZipCode", &DeliveryRecord::ZipCode},
      {"PhoneNum", &DeliveryRecord::PhoneNum},
      {"RxList", &DeliveryRecord::RxList},
      {"RxCount", &DeliveryRecord::RxCount},
      {"Notes", &DeliveryRecord::Notes},
  }};
  return fields;
}

void to_json(nlohmann::ordered_json& j, const DeliveryRecord& record) {
  // Drops whatever j held; ordered_json then keeps the keys in the order they are added.
  j = nlohmann::ordered_json::object();
  for (const auto& field : delivery_fields()) j[std::string(field.name)] = record.*field.member;
}

}  // namespace ve::prime_rx
