/*
 * Binds a statement's text and parameters to a call of sp_executesql. The driver keeps only the
 * addresses it is given and reads them at execution, so the BoundCall owns copies of the values
 * and must outlive that step. Its containers must not move earlier elements as they grow.
 */
#include "src/db/sql_server/odbc_parameters.hpp"

namespace ve::db::sql_server {

bool BoundCall::text_marker(SQLHSTMT st, SQLUSMALLINT marker, const std::string& value, SQLSMALLINT sql_type,
                            SQLULEN size) {
  // An explicit byte length, so the text is not cut at a NUL inside it. The length is read at
  // execution too, hence its own stored slot.
  SQLLEN& length = lengths_.emplace_back(static_cast<SQLLEN>(value.size()));
  return SQL_SUCCEEDED(odbc().SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type, size, 0,
                                               const_cast<char*>(value.data()), 0, &length));
}

bool BoundCall::bind(SQLHSTMT st, const Statement& request) {
  // Two markers for the SQL text and the declaration list, then one per parameter: two parameters
  // give "{call sp_executesql(?,?,?,?)}".
  text_ = "{call sp_executesql(?,?";
  for (std::size_t i = 0; i < request.parameters.size(); ++i) text_ += ",?";
  text_ += ")}";

  if (!text_marker(st, 1, texts_.emplace_back(request.text), SQL_WLONGVARCHAR, 0) ||
      !text_marker(st, 2, texts_.emplace_back(declaration_list(request)), SQL_WLONGVARCHAR, 0))
    return false;

  SQLUSMALLINT marker = 3;
  for (const auto& parameter : request.parameters) {
    const Parameter::Value& value = values_.emplace_back(parameter.value);
    bool bound = false;
    // Tested on the value, not the declared type, so every NULL is bound as nvarchar(4000). The
    // length slot marks it NULL; the static byte only supplies a valid address.
    if (std::holds_alternative<std::monostate>(value)) {
      SQLLEN& length = lengths_.emplace_back(SQL_NULL_DATA);
      static char nothing = 0;
      bound = SQL_SUCCEEDED(odbc().SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, 4000, 0,
                                                    &nothing, 0, &length));
    } else if (auto* b = std::get_if<bool>(&value)) {
      // SQL_C_BIT wants an unsigned char of 0 or 1, so the bool is copied into one of its own.
      unsigned char& bit = bits_.emplace_back(*b ? 1 : 0);
      SQLLEN& length = lengths_.emplace_back(0);
      bound = SQL_SUCCEEDED(
          odbc().SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &bit, 0, &length));
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
      SQLLEN& length = lengths_.emplace_back(0);
      bound = SQL_SUCCEEDED(odbc().SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                                                    const_cast<std::int64_t*>(i), 0, &length));
    } else if (auto* d = std::get_if<double>(&value)) {
      SQLLEN& length = lengths_.emplace_back(0);
      bound = SQL_SUCCEEDED(odbc().SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                                    const_cast<double*>(d), 0, &length));
    } else {
      const auto& text = std::get<std::string>(value);
      bound = parameter.type == Parameter::Type::NVarCharMax ? text_marker(st, marker, text, SQL_WLONGVARCHAR, 0)
                                                             : text_marker(st, marker, text, SQL_WVARCHAR, 4000);
    }
    // Stops at the first refusal, leaving that call's diagnostics on the statement.
    if (!bound) return false;
    ++marker;
  }
  return true;
}

}  // namespace ve::db::sql_server
