#include "src/legacy_settings/lenient_values.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/legacy_settings/value_tree.hpp"

namespace ve::legacy_settings {
namespace {

// Both readers serve members of a file's top-level record.
constexpr int kMemberLevel = 2;

// ASCII lower-casing decides as full Unicode lower-casing would: no other code point
// lower-cases to a letter of "true" or "false".
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Rust's i32 from a decimal text: one optional sign, then digits only.
std::optional<std::int32_t> parse_i32(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (!std::in_range<std::int32_t>(value)) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

json::Read<bool> read_flag_or_text(json::Reader& reader) {
  const auto value = read_json_value(reader, kMemberLevel);
  if (!value) return std::unexpected(value.error());
  if (value->kind == JsonValue::Kind::flag) return value->flag;
  if (value->kind != JsonValue::Kind::text) return std::unexpected(reader.error_here("expected bool or string"));
  const std::string lower = ascii_lower(value->text);
  if (lower == "true") return true;
  if (lower == "false" || lower.empty()) return false;
  return std::unexpected(reader.error_here("expected 'true' or 'false', got '" + value->text + "'"));
}

json::Read<std::int32_t> read_i32_from_number_or_text(json::Reader& reader) {
  const auto value = read_json_value(reader, kMemberLevel);
  if (!value) return std::unexpected(value.error());
  if (value->kind == JsonValue::Kind::number) {
    const auto& n = value->number;
    constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;  // magnitude of the lowest i64
    const bool in_i64 = n.kind == json::Reader::Number::Kind::whole &&
                        n.whole.magnitude <= (n.whole.negative ? kMostNegative : kMostNegative - 1);
    if (!in_i64) return std::unexpected(reader.error_here("expected integer"));
    // Two's complement: the low 32 bits of the 64-bit value, as the predecessor kept them.
    const std::uint64_t bits = n.whole.negative ? 0 - n.whole.magnitude : n.whole.magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  }
  if (value->kind == JsonValue::Kind::text) {
    if (const auto parsed = parse_i32(value->text)) return *parsed;
    return std::unexpected(reader.error_here("cannot parse '" + value->text + "' as i32"));
  }
  return std::unexpected(reader.error_here("expected number or string"));
}

}  // namespace ve::legacy_settings
