// The ComputerRx watcher, poll loop and commands each open their own connection on
// the local order database.
#pragma once
#include <expected>
#include <string>

#include "src/platform/shell.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::computer_rx {

// Read-write on the existing file; the error is the database's own text.
std::expected<sqlite::Connection, std::string> open_computer_rx_pool(const platform::App& app);

}  // namespace ve::computer_rx
