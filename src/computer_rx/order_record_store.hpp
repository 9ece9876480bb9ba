// The two statements of an import on table `computer`: is the ticket stored
// already, and the insert of a new order with all 42 columns (`id` is the table's).
// They are separate statements without a transaction; the table's unique ticket
// makes a second writer's insert fail instead of storing the order twice.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "src/db/order_records.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::computer_rx {

// True when at least one row holds `ticket`. Every row found must decode as a
// record; errors are the database's or the decoder's text.
std::expected<bool, std::string> computer_ticket_exists(sqlite::Connection& pool, std::string_view ticket);

std::expected<void, std::string> insert_computer_record(sqlite::Connection& pool, const db::ComputerRecord& record);

}  // namespace ve::computer_rx
