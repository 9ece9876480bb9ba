// One ComputerRx order as the rows of its `.TAB` file describe it, completed with
// the pharmacy's ship-from address and price level. Row 0 carries the ticket and
// the delivery address; every row carries one prescription item. Columns 3 and 4
// of row 0 decide the form of the whole file: the long form names each item
// ("{rx} for {c4},{c3}."), the short form only numbers it.
#pragma once
#include <ctime>
#include <expected>
#include <string>

#include "src/computer_rx/tab_file.hpp"
#include "src/db/order_records.hpp"
#include "src/settings/settings_error.hpp"
#include "src/settings/settings_views.hpp"

namespace ve::computer_rx {

// Parsing("Error converting to multiple object") without rows, Parsing("Malformed
// .TAB row: {n} columns, expected at least 16") when row 0 is short. The phone
// number stays empty: it comes from the customer file. `created_date` is now.
std::expected<db::ComputerRecord, settings::SettingsError> convert_to_multiple_obj(
    const TabRows& rows, const settings::StoredLocation& location, const settings::StoredLocationDefaults& defaults,
    bool verbose);

// Column 2 of every row that has one, in row order, joined with ", ".
std::string join_rx_numbers(const TabRows& rows);

// "3/7/2025  9:05 AM": no leading zeros but the minutes', two blanks between.
std::string format_created_date(const std::tm& local);

}  // namespace ve::computer_rx
