// Look-ups in the pharmacy system's reference files, kept in its system-data
// folder: LORD.txt maps a ticket to its customer (field 2) and payment amount
// (field 24); LCUSTOMER.txt maps a customer to its phone number (field 7). Keys
// compare exactly; the first record with the key decides, also when it is too
// short to hold the field (then the answer is empty).
#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "src/computer_rx/lookup_files_reader.hpp"

namespace ve::computer_rx {

inline constexpr std::string_view kOrdersFile = "LORD.txt";
inline constexpr std::string_view kCustomersFile = "LCUSTOMER.txt";

// The whole file `name` of `folder` (letter case ignored) as UTF-8 text, or the
// file system's text.
std::expected<std::string, std::string> read_lookup_file(std::string_view folder, std::string_view name);

// Field 2 of the first record whose field 0 is `ticket`; "" when there is none or
// the record is shorter. Errors: the file's read error or the record reader's.
std::expected<std::string, std::string> lookup_ticket_customer(std::string_view folder, std::string_view ticket,
                                                               std::string_view file_name);
// Field 7 of the first record whose field 0 is `customer`, as above.
std::expected<std::string, std::string> lookup_customer_phone(std::string_view folder, std::string_view customer,
                                                              std::string_view file_name);

// The record's fields with every " and ' removed.
std::vector<std::string> tab_record_fields_unquoted(const LookupRecord& record);

}  // namespace ve::computer_rx
