/*
 * Turns a DbError into the error record sent to the page.
 */
#include "src/db/sql_server/db_error.hpp"

#include <array>
#include <string_view>

#include "src/commands/error_record.hpp"

namespace ve::db {

void to_json(nlohmann::ordered_json& j, const DbError& error) {
  // Indexed by Kind's value, so both lists must keep one order: Query, 2, gives "query".
  constexpr std::array<std::string_view, 3> types = {"connection", "authentication", "query"};
  j = commands::error_record(types[static_cast<std::size_t>(error.kind)], error.message);
}

}  // namespace ve::db
