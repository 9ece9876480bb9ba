/*
 * Opens the order database and recasts a failure as a settings error, so callers can turn it into
 * text the way they do for settings.
 */
#include "src/prime_rx/database_pool.hpp"

#include "src/db/local_database.hpp"

namespace ve::prime_rx {

settings::SettingsRead<sqlite::Connection> open_prime_rx_pool(const platform::App& app) {
  auto connection = db::open_database(db::get_database_url(app));
  if (!connection)
    return std::unexpected(
        settings::SettingsError{settings::SettingsError::Kind::FileSystem, connection.error().message});
  return std::move(*connection);
}

}  // namespace ve::prime_rx
