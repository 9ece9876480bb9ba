// The local order database as the PrimeRx passes use it: one connection, opened on
// the file in the application's data folder and kept for as long as its owner
// (the loop for its life, a command for its call) runs passes on it.
#pragma once
#include "src/settings/settings_readers.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

// FileSystem with the database's text when the file cannot be opened (it is never created here).
settings::SettingsRead<sqlite::Connection> open_prime_rx_pool(const platform::App& app);

}  // namespace ve::prime_rx
