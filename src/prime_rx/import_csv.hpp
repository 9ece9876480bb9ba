// import.csv, the file through which the PrimeRx pharmacy system hands over new
// delivery orders: read by column name into DeliveryRecords, and the form this
// program writes it back in after an import.
#pragma once
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

inline constexpr std::string_view import_file_name = "import.csv";

// True for "import.csv" in any mix of ASCII case ("IMPORT.CSV", "Import.Csv").
bool is_import_file_name(std::string_view name);

// The header this program writes: State before City, RxList and RxCount before
// PhoneNum. The reader matches columns by name, so either order reads back.
inline constexpr std::string_view import_header_line =
    "OrderID,FirstName,LastName,Add1,Add2,State,City,ZipCode,RxList,RxCount,PhoneNum,Notes";

using ImportRows = std::expected<std::vector<DeliveryRecord>, std::string>;

// Every data record of the file's text, or the first failure as the error text
// ("CSV error: record 1 (line: 2, byte: 85): found record with 13 fields, but the
// previous record has 12 fields", "CSV deserialize error: record 1 (...): missing
// field `City`"). The header's columns are checked at the first data record, so a
// header alone reads as no rows whatever it holds.
ImportRows parse_import_csv(std::string_view text);
// Only the records whose OrderID, exactly as written, `keep` accepts; a record that
// cannot be read still fails the whole text.
ImportRows parse_import_csv(std::string_view text, const std::function<bool(std::string_view)>& keep);

// Where the text's last record begins when no line break ends it (a writer may
// still be adding to it); the text's size when every record is ended.
std::size_t unfinished_record_start(std::string_view text);

// The whole file read once and parsed. Failures of the read are
// "{OS message} (os error {code})" (code 2 for a missing file) or "stream did not
// contain valid UTF-8".
ImportRows read_import_csv(const std::string& path);

// The header line, a LF when rows follow or `add_new_line` asks for one, then
// each row in the header's column order, each ending in LF.
std::string import_file_text(std::span<const DeliveryRecord* const> rows, bool add_new_line);

}  // namespace ve::prime_rx
