// Strict readers of one JSON value into a typed value, for the arguments of page
// calls and the records they carry. A failure is the reader's reason, e.g.
// "invalid type: string \"1\", expected u32" or "missing field `instance`".
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ve::platform {

template <class T>
using Decoded = std::expected<T, std::string>;

// A record's decoder: one per record type, beside the record.
template <class T>
using Decoder = Decoded<T> (*)(const nlohmann::json&);

// "invalid type: <what the value is>, expected <expected>".
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

Decoded<std::string> decode_text(const nlohmann::json& value);
Decoded<bool> decode_boolean(const nlohmann::json& value);       // true or false only
Decoded<std::uint16_t> decode_u16(const nlohmann::json& value);  // JSON integers only
Decoded<std::uint32_t> decode_u32(const nlohmann::json& value);  // JSON integers only
Decoded<std::uint64_t> decode_u64(const nlohmann::json& value);  // JSON integers only
Decoded<double> decode_f64(const nlohmann::json& value);         // any JSON number; integers to the nearest double
Decoded<std::vector<std::uint8_t>> decode_bytes(const nlohmann::json& value);
Decoded<std::vector<nlohmann::json>> decode_json_list(const nlohmann::json& value);

template <class T>
Decoded<std::vector<T>> decode_list(const nlohmann::json& value, Decoder<T> element) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<T> items;
  items.reserve(value.size());
  for (const auto& item : value) {
    auto decoded = element(item);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    items.push_back(std::move(*decoded));
  }
  return items;
}

}  // namespace ve::platform
