// After an import run has taken rows in: an archive copy of import.csv, then the
// file rewritten as its header line and the rows still to be taken in.
//
// The pharmacy system may go on adding rows while a run works, so the file is
// read again right before the rewrite and every row of it that was not taken in
// is kept, rows added since the run's own read included. The new content goes to
// a temporary file in the same folder that is then renamed over import.csv, so no
// failure part-way can leave the rows only in the archive.
#pragma once
#include <expected>
#include <span>
#include <string>

#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

// A row counts as taken in when its OrderID, exactly as written, is that of an
// inserted row: the same key the run's duplicate check uses. Any failure returns
// its text; a failure before the rename leaves import.csv as it was.
std::expected<void, std::string> clear_import_file(const std::string& path, bool add_new_line,
                                                   std::span<const DeliveryRecord> inserted_rows, bool verbose);

}  // namespace ve::prime_rx
