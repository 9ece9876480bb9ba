// The payloads of the order events sent to the page: lists of order ids
// (canceled, deleted) and lists of delivered orders.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/db/order_records.hpp"

namespace ve::db {

// `order_id` values of PrimeRx orders, `ticket_number` values of ComputerRx ones.
struct OrderIdsPayload {
  std::vector<std::string> order_ids;
};

template <class Record>
struct DeliveredOrdersPayload {
  std::vector<Record> orders;
};

// {"orderIds":[...]}
void to_json(nlohmann::ordered_json& j, const OrderIdsPayload& payload);
// {"orders":[...records...]}
void to_json(nlohmann::ordered_json& j, const DeliveredOrdersPayload<PrimeRecord>& payload);
void to_json(nlohmann::ordered_json& j, const DeliveredOrdersPayload<ComputerRecord>& payload);

}  // namespace ve::db
