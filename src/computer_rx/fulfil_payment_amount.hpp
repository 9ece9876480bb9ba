// The amount a delivered ComputerRx ticket was paid, from the pharmacy system's
// order file LORD.txt in its system-data folder: field 24 of the ticket's first
// record, taken as text.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::computer_rx {

// The amount; "" when the ticket's record is too short, "0.0" when no record
// names the ticket. Fails when the file cannot be read, is not UTF-8, or a record
// before the match does not parse.
std::expected<std::string, std::string> get_payment_amount(std::string_view ticket, std::string_view system_folder);

}  // namespace ve::computer_rx
