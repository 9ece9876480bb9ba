// Dates of imported shipments as RFC 3339 text in UTC: "1970-01-01T00:00:00.123+00:00",
// the fraction only when not zero, with 3, 6 or 9 digits, and never "Z".
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ve::legacy_import {

// The time of a "$$date" (milliseconds since 1970, negative before it). Converts the
// years -32767 to 32767, those outside 0 to 9999 with a sign and at least four
// digits; nothing beyond them.
std::optional<std::string> rfc3339_from_millis(std::int64_t milliseconds);

// The system clock now.
std::string now_rfc3339();

// The time of a date wrapper, or now when it has none or lies outside the range.
std::string date_or_now(std::optional<std::int64_t> milliseconds);

}  // namespace ve::legacy_import
