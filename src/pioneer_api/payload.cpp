/*
 * Decodes the signed header values by pairing each wire name with the Payload member it fills and
 * leaving the walk over the JSON value to decode_record.
 */
#include "src/pioneer_api/payload.hpp"

#include <array>

#include "src/platform/page_services/record_decode.hpp"

namespace ve::pioneer_api {

using nlohmann::json;
using platform::assign;
using platform::decode_text;
using platform::RecordField;

platform::Decoded<Payload> decode_payload(const json& value) {
  // Keep this order: the array form carries no names, so its texts are matched by position.
  static constexpr std::array<RecordField<Payload>, 3> fields{{
      {"prx-timestamp", [](const json& v, Payload& r) { return assign(r.timestamp, decode_text(v)); }},
      {"prx-signature", [](const json& v, Payload& r) { return assign(r.signature, decode_text(v)); }},
      {"prx-api-key", [](const json& v, Payload& r) { return assign(r.api_key, decode_text(v)); }},
  }};
  return platform::decode_record(value, "struct Payload", fields);
}

}  // namespace ve::pioneer_api
