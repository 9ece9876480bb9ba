// The order record as a log line shows it: its type name, then every column with
// its snake_case name and value in table order, texts quoted and escaped.
#pragma once
#include <string>

#include "src/db/order_records.hpp"

namespace ve::computer_rx {

// ComputerRecord { ticket_number: "T1", ..., refrigerated: false, ..., status: 0, ... }
std::string debug_computer_record(const db::ComputerRecord& record);

}  // namespace ve::computer_rx
