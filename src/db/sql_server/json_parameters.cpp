/*
 * Maps a JSON value to a typed statement parameter, the value's runtime JSON type choosing the SQL
 * type. A call appends exactly one parameter, so callers must bind in marker order.
 */
#include "src/db/sql_server/json_parameters.hpp"

#include <limits>

namespace ve::db {

using sql_server::Parameter;

void sql_server_bind_json_value(sql_server::Statement& statement, nlohmann::json value) {
  Parameter parameter;
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      parameter = {Parameter::Type::NVarChar4000, std::monostate{}};
      break;
    case nlohmann::json::value_t::boolean:
      parameter = {Parameter::Type::Bit, value.get<bool>()};
      break;
    case nlohmann::json::value_t::number_integer:
      parameter = {Parameter::Type::BigInt, value.get<std::int64_t>()};
      break;
    // The JSON parser gives non-negative integers this type, so a plain 5 arrives here too.
    // 9223372036854775807 still goes as bigint; 9223372036854775809 goes as a float and is rounded
    // to 9223372036854775808.
    case nlohmann::json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        parameter = {Parameter::Type::BigInt, static_cast<std::int64_t>(n)};
      else
        parameter = {Parameter::Type::Float, static_cast<double>(n)};
      break;
    }
    case nlohmann::json::value_t::number_float:
      parameter = {Parameter::Type::Float, value.get<double>()};
      break;
    default: {
      // nlohmann::json keeps object members sorted by key, the last of a repeated key.
      std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      // Counts UTF-8 bytes, never fewer than the UTF-16 units nvarchar(4000) is measured in, so
      // the short type cannot overflow. 2001 two-byte letters, 4002 bytes, take the long type
      // although they would fit.
      const auto type = text.size() <= 4000 ? Parameter::Type::NVarChar4000 : Parameter::Type::NVarCharMax;
      parameter = {type, std::move(text)};
    }
  }
  statement.parameters.push_back(std::move(parameter));
}

}  // namespace ve::db
