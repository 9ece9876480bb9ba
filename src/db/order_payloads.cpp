/*
 * Wraps each order event payload in a JSON object with a single array; delivered records are
 * converted by the to_json of their own type.
 */
#include "src/db/order_payloads.hpp"

namespace ve::db {
namespace {

template <class Record>
nlohmann::ordered_json orders_object(const std::vector<Record>& orders) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& order : orders) list.push_back(order);
  return {{"orders", std::move(list)}};
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const OrderIdsPayload& payload) {
  // The array exists before the loop, so a payload without ids still gives {"orderIds":[]}.
  j = {{"orderIds", nlohmann::ordered_json::array()}};
  for (const auto& id : payload.order_ids) j["orderIds"].push_back(id);
}

void to_json(nlohmann::ordered_json& j, const DeliveredOrdersPayload<PrimeRecord>& payload) {
  j = orders_object(payload.orders);
}

void to_json(nlohmann::ordered_json& j, const DeliveredOrdersPayload<ComputerRecord>& payload) {
  j = orders_object(payload.orders);
}

}  // namespace ve::db
