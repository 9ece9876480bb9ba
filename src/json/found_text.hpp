// How error texts name a JSON value that stands where another kind was expected:
// the {found} of "invalid type: {found}, expected …".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ve::json {

// The shortest decimal form that reads back to the same double: plain with at least
// one digit after the point for zero and magnitudes in [1e-5, 1e16) (2.0, -0.0,
// 0.00001), otherwise with a lower-case exponent and no plus sign (1e16, 1.5e-7).
std::string shortest_float_text(double value);

std::string found_float(double value);                              // floating point `1.5`
std::string found_integer(bool negative, std::uint64_t magnitude);  // integer `-5`
std::string found_string(std::string_view text);                    // string "a\"b"
std::string found_boolean(bool value);                              // boolean `true`

}  // namespace ve::json
