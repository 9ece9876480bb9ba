// The JSON form every command error family shares: "type" (the variant's name in
// lower camel case) first, then "message" when the variant carries a payload.
#pragma once
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace ve::commands {

inline nlohmann::ordered_json error_record(std::string_view type) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["type"] = type;
  return record;
}

inline nlohmann::ordered_json error_record(std::string_view type, nlohmann::ordered_json message) {
  nlohmann::ordered_json record = error_record(type);
  record["message"] = std::move(message);
  return record;
}

}  // namespace ve::commands
