// A result row as the page's row object: one member per column in column order, keyed
// by the column's name (a repeated name keeps the first place and the last value).
// Numbers as JSON numbers (money and decimal as the nearest double, real widened, a
// non-finite float as null), bit as true/false, text and GUIDs as strings, and binary,
// xml and the date and time kinds as texts in their TDS units: "Binary(Some([1, 2]))",
// "Xml(Some(XmlData { data: \"…\", schema: None }))", "Date(738899)",
// "Time { increments: 378000000000, scale: 7 }", "DateTime { days: 45304,
// seconds_fragments: 11340000 }" and so on. NULL is null, "Binary(None)", "Xml(None)".
#pragma once
#include <nlohmann/json.hpp>

#include "src/db/sql_server/values.hpp"

namespace ve::db {

nlohmann::ordered_json sql_row_to_json(sql_server::Row row);

}  // namespace ve::db
