/*
 * Spells the parameter declarations for sp_executesql, numbered from 1 in vector order so that
 * each @Pn matches the value at that position.
 */
#include "src/db/sql_server/statement.hpp"

namespace ve::db::sql_server {

std::string_view declared_type(Parameter::Type type) {
  switch (type) {
    case Parameter::Type::NVarChar4000:
      return "nvarchar(4000)";
    case Parameter::Type::NVarCharMax:
      return "nvarchar(max)";
    case Parameter::Type::Bit:
      return "bit";
    case Parameter::Type::BigInt:
      return "bigint";
    case Parameter::Type::Float:
      return "float(53)";
  }
  // The switch covers every enumerator; this return only serves a value outside them.
  return "nvarchar(4000)";
}

std::string declaration_list(const Statement& statement) {
  std::string list;
  for (std::size_t i = 0; i < statement.parameters.size(); ++i) {
    if (i) list += ',';
    list += "@P" + std::to_string(i + 1) + ' ';
    list += declared_type(statement.parameters[i].type);
  }
  return list;
}

}  // namespace ve::db::sql_server
