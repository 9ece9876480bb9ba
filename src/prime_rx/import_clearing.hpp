// After an import run has taken rows in: an archive copy of import.csv, then the
// file rewritten as its header line and the rows still to be taken in.
//
// The pharmacy system may go on adding rows while a run works, so the file is
// held against other openers (held_import_file.hpp) and read again for the
// rewrite: every row of it that was not taken in is kept, rows added since the
// run's own read included. The rewrite is made in place, on the same file, so a
// writer waiting to open it adds its rows to the result, and so that a crash at
// any instant leaves every row whole (import_rewrite.hpp).
#pragma once
#include <expected>
#include <span>
#include <string>

#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

// A row counts as processed when its OrderID, exactly as written, is that of a
// processed row (inserted, or already in the table): the same key the run's
// duplicate check uses. Any failure returns its text; a failure before the
// rewrite leaves import.csv as it was.
std::expected<void, std::string> clear_import_file(const std::string& path, bool add_new_line,
                                                   std::span<const DeliveryRecord> processed_rows, bool verbose);

}  // namespace ve::prime_rx
