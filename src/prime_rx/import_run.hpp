// One PrimeRx import: every row of import.csv whose OrderID is not yet in table
// `prime` becomes a new order; when any was taken in, the file is archived and
// rewritten without them. Reached by the folder watcher and by the page's
// process_csv_files.
#pragma once
#include <string>
#include <vector>

#include "src/db/sqlite.hpp"
#include "src/prime_rx/import_types.hpp"

namespace ve::prime_rx {

// The rows inserted, in file order; never fails as a whole: a missing or
// unreadable file, a failed insertion or a failed rewrite is logged (when
// `verbose`) and ends in a shorter or empty list. Each statement commits on its
// own. Runs of the whole process take turns, so two never read and rewrite
// import.csv at once.
std::vector<DeliveryRecord> run_prime_import(const std::string& file_path, const LocationData& location,
                                             const DefaultData& defaults, db::sqlite::Connection& database,
                                             bool add_new_line, bool verbose);

}  // namespace ve::prime_rx
