/*
 * Opens a new connection to the app's local database on each call and hands it to the caller,
 * reducing a failure to its message text.
 */
#include "src/computer_rx/database_pool.hpp"

#include "src/db/local_database.hpp"

namespace ve::computer_rx {

std::expected<sqlite::Connection, std::string> open_computer_rx_pool(const platform::App& app) {
  auto connection = db::open_database(db::get_database_url(app));
  if (!connection) return std::unexpected(connection.error().message);
  return std::move(*connection);
}

}  // namespace ve::computer_rx
