// The "headers" argument of handle_pioneer_api_request: the three PioneerRx header
// values the page signed itself, as an object (other members, such as the page's
// "Content-Type", are ignored) or as an array of the three texts in this order.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "src/platform/page_services/json_decode.hpp"

namespace ve::pioneer_api {

struct Payload {
  std::string timestamp;  // "prx-timestamp"
  std::string signature;  // "prx-signature"
  std::string api_key;    // "prx-api-key"
};

// "missing field `prx-timestamp`", "invalid type: null, expected a string",
// "invalid type: string \"x\", expected struct Payload", "invalid length 2, …".
platform::Decoded<Payload> decode_payload(const nlohmann::json& value);

}  // namespace ve::pioneer_api
