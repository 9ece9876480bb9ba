/*
 * Turns single JSON values into typed C++ values, or into a text saying why they do not fit. The
 * unsigned readers share one range check and differ in their limit and type name, and the list
 * readers apply an element reader to each item. Nothing is coerced: a numeric string is not a
 * number and 1 is not a boolean.
 */
#include "src/platform/page_services/json_decode.hpp"

#include <limits>

#include "src/json/found_text.hpp"

namespace ve::platform {
namespace {

// A value of the wrong kind and one out of range fail differently: for u8, 3.0 is an invalid type,
// while 300 is an invalid value.
Decoded<std::uint64_t> decode_unsigned(const nlohmann::json& value, std::uint64_t max, std::string_view type) {
  if (!value.is_number_integer()) return std::unexpected(invalid_type(value, type));
  // The library stores integers as signed or unsigned. A signed one is tested for its sign before
  // the cast, since -1 would otherwise turn into 18446744073709551615 and pass as a u64.
  const bool in_range = value.is_number_unsigned() ? value.get<std::uint64_t>() <= max
                                                   : value.get<std::int64_t>() >= 0 &&
                                                         static_cast<std::uint64_t>(value.get<std::int64_t>()) <= max;
  if (!in_range) return std::unexpected(json::invalid_value_text(json::found_value(value), type));
  return value.get<std::uint64_t>();
}

Decoded<std::uint8_t> decode_u8(const nlohmann::json& value) {
  auto decoded = decode_unsigned(value, std::numeric_limits<std::uint8_t>::max(), "u8");
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  // The range check has already bounded the value, so the narrowing loses nothing.
  return static_cast<std::uint8_t>(*decoded);
}

// Accepts every value, which leaves a non-array as the one thing decode_json_list refuses.
Decoded<nlohmann::json> decode_any(const nlohmann::json& value) { return value; }

}  // namespace

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return json::invalid_type_text(json::found_value(value), expected);
}

Decoded<std::string> decode_text(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

Decoded<bool> decode_boolean(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Decoded<std::uint16_t> decode_u16(const nlohmann::json& value) {
  auto decoded = decode_unsigned(value, std::numeric_limits<std::uint16_t>::max(), "u16");
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return static_cast<std::uint16_t>(*decoded);
}

Decoded<std::uint32_t> decode_u32(const nlohmann::json& value) {
  auto decoded = decode_unsigned(value, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return static_cast<std::uint32_t>(*decoded);
}

Decoded<std::uint64_t> decode_u64(const nlohmann::json& value) {
  return decode_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Decoded<double> decode_f64(const nlohmann::json& value) {
  if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
  return value.get<double>();
}

// One bad element fails the whole list: [1, 256] gives an error, not a shorter list.
Decoded<std::vector<std::uint8_t>> decode_bytes(const nlohmann::json& value) { return decode_list(value, decode_u8); }

Decoded<std::vector<nlohmann::json>> decode_json_list(const nlohmann::json& value) {
  return decode_list(value, decode_any);
}

}  // namespace ve::platform
