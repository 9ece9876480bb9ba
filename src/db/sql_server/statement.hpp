// A request for the server procedure sp_executesql: the statement text, sent as it is,
// and its parameters @P1..@Pn by position, each with one of a fixed set of types.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ve::db::sql_server {

struct Parameter {
  enum class Type { NVarChar4000, NVarCharMax, Bit, BigInt, Float };
  // monostate is NULL (declared nvarchar(4000)).
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

  Type type = Type::NVarChar4000;
  Value value;
};

struct Statement {
  std::string text;
  std::vector<Parameter> parameters;
};

// "nvarchar(4000)", "nvarchar(max)", "bit", "bigint", "float(53)".
std::string_view declared_type(Parameter::Type type);

// "@P1 nvarchar(4000),@P2 bigint": only fixed type names, never the page's text; empty
// when there are no parameters.
std::string declaration_list(const Statement& statement);

}  // namespace ve::db::sql_server
