// How error texts name a JSON value that stands where another kind was expected:
// the {found} of "invalid type: {found}, expected …". The strict reader and the
// reader of the page's call arguments both describe values with these.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ve::json {

// The shortest decimal form that reads back to the same double: plain with at least
// one digit after the point for zero and magnitudes in [1e-5, 1e16) (2.0, -0.0,
// 0.00001), otherwise with a lower-case exponent and no plus sign (1e16, 1.5e-7).
std::string shortest_float_text(double value);

std::string found_float(double value);                              // floating point `1.5`
std::string found_integer(bool negative, std::uint64_t magnitude);  // integer `-5`
std::string found_string(std::string_view text);                    // string "a\"b"
std::string found_boolean(bool value);                              // boolean `true`
inline constexpr std::string_view found_null = "null";
inline constexpr std::string_view found_sequence = "sequence";  // any array
inline constexpr std::string_view found_map = "map";            // any object

// A parsed value by the same rules; a number parsed as a double is floating point.
std::string found_value(const nlohmann::json& value);

// "invalid type: {found}, expected {expected}": a value of the wrong kind.
std::string invalid_type_text(std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}": the right kind, out of range.
std::string invalid_value_text(std::string_view found, std::string_view expected);

}  // namespace ve::json
