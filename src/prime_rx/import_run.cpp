#include "src/prime_rx/import_run.hpp"

#include <cerrno>
#include <mutex>
#include <optional>

#include "src/db/order_records.hpp"
#include "src/platform/log/log.hpp"
#include "src/prime_rx/held_import_file.hpp"
#include "src/prime_rx/import_batch.hpp"
#include "src/prime_rx/import_clearing.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_rewrite.hpp"
#include "src/prime_rx/record_builder.hpp"
#include "src/text/debug_text.hpp"

namespace ve::prime_rx {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::prime_rx::command";

std::mutex g_import_turn;

// The file's complete rows, read while it is held; the hold ends before any
// database work, so the pharmacy system is kept waiting only for the read.
std::expected<ImportFileText, platform::HeldFile::Refusal> read_held(const std::string& path) {
  auto held = hold_import_file(path, false);
  if (!held) return std::unexpected(std::move(held.error()));
  return read_import_text(*held);
}

// The pharmacy system reads export.csv one order per line and field by comma.
bool unfit_order_id(std::string_view id) { return id.find_first_of(",\"\r\n") != std::string_view::npos; }

// A value can hold a line break only through a quoted field; one quote left
// open makes the next rows part of it, so staff are told whatever the verbose
// setting says.
void warn_of_line_breaks(const DeliveryRecord& row) {
  for (const auto& field : delivery_fields()) {
    // One search per byte rather than find_first_of's per character.
    const std::string_view value = row.*field.member;
    if (value.find('\n') == std::string_view::npos && value.find('\r') == std::string_view::npos) continue;
    log::write(log::Level::Warn, kTarget,
               "import.csv: the quoted " + std::string(field.name) + " value of order " +
                   text::debug_quoted(row.OrderID) +
                   " runs over a line break; if a quote was left open, the rows after it were read into it");
    return;
  }
}

// A database that cannot keep the run (a full disk, a damaged file) refuses every
// row alike; one that another writer holds past the wait is only waited for.
std::string unsaved(const sqlite::Error& error) {
  constexpr int kBusy = 5, kLocked = 6;  // SQLite's primary codes
  const int primary = error.code & 0xff;
  if (primary == kBusy || primary == kLocked) return {};
  return "its orders cannot be saved in the database: " + error.message;
}

}  // namespace

ImportOutcome import_prime_file(const std::string& file_path, const settings::StoredLocation& location,
                                const DefaultData& defaults, sqlite::Connection& database, bool add_new_line,
                                bool verbose) {
  const std::lock_guard turn(g_import_turn);
  const log::VerboseLog say(kTarget, verbose);

  say.info("Checking for import.csv at: " + file_path);
  // Until a rewrite cut short is done, the file may hold part of a row.
  if (auto finished = finish_import_rewrite(file_path); !finished) {
    if (finished.error().busy)
      say.warn(std::string(import_file_busy) + " — import postponed");
    else
      say.error("Could not finish the last rewrite of import.csv: " + finished.error().text);
    return {.postponed = true};
  }
  auto text = read_held(file_path);
  if (!text && text.error().busy) {
    say.warn(std::string(import_file_busy) + " — import postponed");
    return {.postponed = true};
  }
  if (!text && text.error().code == ENOENT) {
    say.info("import.csv not found at " + file_path + ", watching for new file...");
    return {};
  }
  if (!text && text.error().code == EFBIG) {
    const std::string why = "it is larger than " + std::to_string(import_file_limit >> 20) +
                            " MiB, far more than an export holds: it is not read and is left as it is";
    say.error("import.csv at " + file_path + ": " + why);
    return {.refused = why};
  }
  auto rows = text ? parse_import_csv(text->rows()) : ImportRows(std::unexpected(std::move(text.error().text)));
  if (!rows) {
    say.error("Error parsing import.csv at " + file_path + ": " + rows.error());
    return {.refused = rows.error()};
  }
  if (rows->empty()) return {};
  say.info("Parsed " + std::to_string(rows->size()) + " record(s) from " + file_path);

  // Postponed rather than failed: the rows stay in the file and the watcher tries again.
  auto batch = ImportBatch::begin(database);
  if (!batch) {
    say.error("Could not start the import in the database: " + batch.error().message);
    return {.postponed = true, .refused = unsaved(batch.error())};
  }
  // Rows already in the table count as processed too, so the file does not keep
  // them for ever (after a crash between the commit and the rewrite, say).
  // Rows are moved, not copied: the inserted ones are picked out after the rewrite.
  std::vector<DeliveryRecord> processed;
  std::vector<std::size_t> inserted_at;
  std::optional<sqlite::Error> insert_error;  // the first, which stands for the rest
  processed.reserve(rows->size());
  inserted_at.reserve(rows->size());
  for (DeliveryRecord& row : *rows) {
    warn_of_line_breaks(row);
    if (unfit_order_id(row.OrderID)) {
      log::write(log::Level::Warn, kTarget,
                 "import.csv: order " + text::debug_quoted(row.OrderID) +
                     " not imported: its OrderID holds a line break, a comma or a double quote");
      continue;
    }
    const db::PrimeRecord record = build_prime_record(row, location, defaults);
    auto rowid = batch->insert(record);
    if (!rowid) {
      say.error("Failed to insert order " + record.order_id + ": " + rowid.error().message);
      if (!insert_error) insert_error = std::move(rowid.error());
      if (!batch->open()) break;
      continue;
    }
    // The lines are made only when they are written: a run may hold thousands of rows.
    if (!*rowid) {
      if (say.verbose()) say.info("Order " + row.OrderID + " already exists in DB — skipping");
      processed.push_back(std::move(row));
      continue;
    }
    if (say.verbose()) say.info("Inserted order " + record.order_id + " with rowid " + std::to_string(**rowid));
    inserted_at.push_back(processed.size());
    processed.push_back(std::move(row));
  }
  // The file may lose its rows only once they are on disk.
  if (!batch->open()) {
    say.error("Failed to save the imported orders: the database rolled the import back");
    return {.postponed = true,
            .refused = unsaved(insert_error.value_or(sqlite::Error{0, "the import was rolled back"}))};
  }
  if (auto committed = batch->commit(); !committed) {
    say.error("Failed to save the imported orders: " + committed.error().message);
    return {.postponed = true, .refused = unsaved(committed.error())};
  }

  if (!processed.empty())
    if (auto cleared = clear_import_file(file_path, add_new_line, processed, verbose); !cleared)
      say.error("Failed to clear import file: " + cleared.error());
  std::vector<DeliveryRecord> inserted;
  inserted.reserve(inserted_at.size());
  for (const std::size_t at : inserted_at) inserted.push_back(std::move(processed[at]));
  // A row the database refused stays in the file and is refused again at every run.
  return {std::move(inserted), false, insert_error ? unsaved(*insert_error) : std::string()};
}

}  // namespace ve::prime_rx
