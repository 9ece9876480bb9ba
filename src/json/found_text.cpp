/*
 * Words the messages that say which JSON value was found and what was expected instead.
 * found_value picks the phrase by the stored kind, and the invalid_* functions join such a phrase
 * with the expectation. Floats always show a point or an exponent, so 5.0 is not mistaken for the
 * integer 5.
 */
#include "src/json/found_text.hpp"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "src/text/debug_text.hpp"

namespace ve::json {

// The value must be finite, as the parsing relies on the exponent part. Zero is settled first
// because -0.0 compares equal to 0 and only signbit tells them apart.
std::string shortest_float_text(double value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Scientific form gives the shortest digits and their exponent in one piece.
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));  // -1.25e+19
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  std::string digits(1, sci.front());
  // A point is present only when there is more than one digit: "1.25e+19" gives the digits "125",
  // "1e+19" just "1".
  if (e > 1) digits.append(sci.substr(2, e - 2));
  auto exponent_text = sci.substr(e + 1);
  // from_chars accepts a minus sign but not a plus.
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    // Where the point falls picks the layout: 0.00125 has point -2 and becomes "0." + "00" +
    // "125"; 12.5 has point 2 and splits "125"; 1500 has point 4, so "15" gains two zeros and
    // ".0".
    const int point = exponent + 1;  // digits before the decimal point
    const auto count = static_cast<int>(digits.size());
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (point < count) {
      out.append(digits, 0, static_cast<std::size_t>(point));
      out += '.';
      out.append(digits, static_cast<std::size_t>(point));
    } else {
      out += digits;
      out.append(static_cast<std::size_t>(point - count), '0');
      out += ".0";
    }
    return out;
  }
  // Outside that range the exponent is written without plus sign or padding: "1e16", "1e-7".
  out += digits.front();
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'e';
  out += std::to_string(exponent);
  return out;
}

std::string found_float(double value) { return "floating point `" + shortest_float_text(value) + "`"; }

// Sign and magnitude come apart so that both the full unsigned range and the lowest signed value
// fit.
std::string found_integer(bool negative, std::uint64_t magnitude) {
  return std::string("integer `") + (negative ? "-" : "") + std::to_string(magnitude) + "`";
}

// The same quoting as log lines use: one line, quotes and controls escaped.
std::string found_string(std::string_view text) { return "string " + text::debug_quoted(text); }

std::string found_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string found_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return std::string(found_null);
    case Type::boolean:
      return found_boolean(value.get<bool>());
    case Type::number_integer: {
      const auto n = value.get<std::int64_t>();
      // Negating in unsigned arithmetic keeps the minimum's magnitude.
      const auto magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
      return found_integer(n < 0, magnitude);
    }
    case Type::number_unsigned:
      return found_integer(false, value.get<std::uint64_t>());
    case Type::number_float:
      return found_float(value.get<double>());
    case Type::string:
      return found_string(value.get_ref<const std::string&>());
    case Type::array:
    case Type::binary:
      return std::string(found_sequence);
    case Type::object:
    case Type::discarded:
      break;
  }
  // Objects and discarded values end up here.
  return std::string(found_map);
}

std::string invalid_type_text(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value_text(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

}  // namespace ve::json
