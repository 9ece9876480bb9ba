// The page's JSON values as statement parameters.
#pragma once
#include <nlohmann/json.hpp>

#include "src/db/sql_server/statement.hpp"

namespace ve::db {

// Appends the value as the next parameter (@P1, @P2, …):
//   null → NULL nvarchar(4000); true/false → bit; an integer in the signed 64-bit range
//   → bigint; any other number (an integer above it, a fraction, an exponent) →
//   float(53); a string → nvarchar(4000), or nvarchar(max) past 4000 UTF-8 bytes; an
//   array or object → its compact JSON text, members sorted by key, as a string.
void sql_server_bind_json_value(sql_server::Statement& statement, nlohmann::json value);

}  // namespace ve::db
