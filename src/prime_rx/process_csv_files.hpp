// The page's PrimeRx import: one run on the import file it names, on a database
// connection of the call's own, answered with the rows taken in.
#pragma once
#include "src/commands/command_table.hpp"
#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

// Either an object of the fields (every one a string; other keys ignored) or an
// array of the strings in field order.
platform::Decoded<settings::StoredLocation> decode_location_data(const nlohmann::json& value);
platform::Decoded<DefaultData> decode_default_data(const nlohmann::json& value);

// {filePath, locationData, defaultData, addNewLine, verboseLogging}: the inserted
// rows as an array of DeliveryRecord objects, [] when none. The path must be a
// full one to a file called import.csv (any case); a page that joined its folder
// with "\" is read as if it had used "/". Rejects with a plain text when the
// arguments are wrong or the database cannot be opened; nothing is read then.
// A file refused stands refused for the board as the watcher's runs leave it.
commands::CommandResult process_csv_files(const commands::ArgReader& args);

}  // namespace ve::prime_rx
