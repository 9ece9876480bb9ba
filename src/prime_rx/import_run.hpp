// One PrimeRx import: every row of import.csv whose OrderID is not yet in table
// `prime` becomes a new order; when any row was taken in or was already there,
// the file is archived and rewritten without those rows. An OrderID that could
// not stand in export.csv (a line break, a comma, a double quote) is refused and
// its row left in the file. Reached by the folder watcher and by the page's
// process_csv_files.
#pragma once
#include <string>
#include <vector>

#include "src/prime_rx/import_types.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

struct ImportOutcome {
  std::vector<DeliveryRecord> inserted;  // in file order
  // Another program kept the file open, or the database could not keep the run:
  // the file is as it was, for the watcher to try again.
  bool postponed = false;
  // Why none of the file's orders could be taken in (it cannot be read, or the
  // database cannot keep them); empty when the run took the file or found none.
  std::string refused;
};

// Never fails as a whole: a missing or unreadable file, a failed insertion or a
// failed rewrite is logged (when `verbose`) and ends in a shorter or empty list;
// a file refused as a whole also says why in `refused`.
// The rows are committed together, a refused one undone alone, and the file is
// rewritten only once the commit is on disk. Runs of the whole process take turns,
// so two never read and rewrite import.csv at once.
ImportOutcome import_prime_file(const std::string& file_path, const settings::StoredLocation& location,
                                const DefaultData& defaults, sqlite::Connection& database, bool add_new_line,
                                bool verbose);

}  // namespace ve::prime_rx
