/*
 * Takes order files one at a time from disk into the database. For each path, import_file waits
 * for steady content, parses it, builds a record from the rows and the current settings, and
 * checks whether the ticket is stored. A new record gets its phone number through two lookups, is
 * inserted, and only then is the file deleted. Every step can end the file's import with an error
 * text, which process_tab_file logs before going on to the next path. The count of new orders is
 * handed on once, after the last file.
 */
#include "src/computer_rx/file_import.hpp"

#include <fmt/format.h>

#include <optional>
#include <thread>

#include "src/commands/page_events.hpp"
#include "src/computer_rx/folder_watcher_log.hpp"
#include "src/computer_rx/lookup_files.hpp"
#include "src/computer_rx/order_record.hpp"
#include "src/computer_rx/order_record_debug.hpp"
#include "src/computer_rx/order_record_store.hpp"
#include "src/computer_rx/tab_file.hpp"
#include "src/platform/desktop/notifications.hpp"
#include "src/platform/files/file_stamp.hpp"
#include "src/platform/files/whole_file.hpp"
#include "src/platform/os_error.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

// Inserted (true) or skipped as stored already (false), or why the file failed.
using Outcome = std::expected<bool, std::string>;

constexpr watcher::ArrivalNotice kArrivalNotice{.event = commands::page_events::kComputerTabProcessed,
                                                .title = "Quenbrook — ComputerRX"};

// One attempt: the wait before it doubles as the window in which the file must hold still.
std::expected<TabRows, TabFileRefusal> read_once_written(const fs::path& path, int attempt, const ImportHooks& hooks) {
  // Both stamps are optional. A file that appears during the wait has no first stamp, so the two
  // differ and it counts as still being written. When the second stamp is missing, neither check
  // below applies and parse_tab_file is left to meet the file.
  const auto before = platform::file_stamp(path);
  hooks.sleep(std::chrono::seconds(attempt));
  const auto after = platform::file_stamp(path);
  if (after && before != after) return std::unexpected(TabFileRefusal{"the file is still being written"});
  if (after && after->size == 0) return std::unexpected(TabFileRefusal{"the file is empty"});
  return parse_tab_file(path);
}

// Attempts wait 1, 2, 3, 4 and 5 seconds, so a file that never settles holds up the batch for 15
// seconds before it is given up. Only the last attempt's reason goes into the final error; the
// earlier ones are in the log.
std::expected<TabRows, std::string> read_rows(const fs::path& path, bool verbose, const ImportHooks& hooks) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  std::string last_error;
  for (int attempt = 1; attempt <= kParseAttempts; ++attempt) {
    auto rows = read_once_written(path, attempt, hooks);
    if (rows) return std::move(*rows);
    // Waiting longer cannot make a file smaller, so this refusal skips the remaining attempts and
    // goes back without the "Parse failed" prefix.
    if (rows.error().too_large) return std::unexpected(std::move(rows.error().text));
    last_error = std::move(rows.error().text);
    log.error(fmt::format("ComputerRX watcher: parse attempt {}/{} failed for {}: {}", attempt, kParseAttempts,
                          quoted_path(path), last_error));
  }
  return std::unexpected(fmt::format("Parse failed after {} attempts: {}", kParseAttempts, last_error));
}

std::expected<void, std::string> delete_file(const fs::path& path) {
  auto removed = platform::remove_file(path);
  if (removed) return {};
  return std::unexpected(platform::os_error_text(removed.error()));
}

// The order of steps matters: everything that can fail without touching the database comes before
// the insert or is only a read, so an error up to there leaves both the file and the table as they
// were.
Outcome import_file(const fs::path& path, const settings::StoredComputerRXPharmacySettings& settings,
                    const platform::App& app, sqlite::Connection& pool, bool verbose, const ImportHooks& hooks) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  const std::string shown = quoted_path(path);
  // Builds the caller's error with the quoted path in front; the underlying cause often goes to
  // the log instead, as with the lookups below.
  const auto cannot = [&](std::string_view why) {
    return std::unexpected("Cannot process file " + shown + ": " + std::string(why));
  };
  log.info("ComputerRX watcher: process_tab_file called for " + shown);

  auto rows = read_rows(path, verbose, hooks);
  if (!rows) return std::unexpected(std::move(rows.error()));

  auto location = settings::read_location_data(app);
  if (!location) {
    const auto error = settings::display_settings_error(location.error());
    log.info("Failed to read location data while processing tab file: " + error);
    return cannot("missing location settings: " + error);
  }
  auto defaults = settings::read_default_data(app);
  if (!defaults) {
    const auto error = settings::display_settings_error(defaults.error());
    log.info("Failed to read default data while processing tab file: " + error);
    return cannot("missing default settings: " + error);
  }

  auto converted = convert_to_multiple_obj(*rows, *location, *defaults, verbose);
  if (!converted) {
    const auto error = settings::display_settings_error(converted.error());
    log.error("Failed to convert parsed file to multiple obj: " + error);
    return cannot("failed to convert it to a multiple object: " + error);
  }
  db::ComputerRecord& record = *converted;
  log.info("The object created from the csv file is: " + debug_computer_record(record));
  // A reference into the record, not a copy, so the record must stay in place until the last log
  // line that uses it.
  const std::string& ticket = record.ticket_number;

  // Asked before the lookups, so a stored ticket costs no search in the lookup files. Two files
  // with the same ticket in one batch are caught as well: the first inserts its row, the second
  // finds it, returns false and stays in the folder.
  auto exists = computer_ticket_exists(pool, ticket);
  if (!exists) {
    log.error("Failed to check if order " + ticket + " exists in computer sqlite table: " + exists.error());
    // The tracking number is still empty here; the message names it all the same.
    return cannot("failed to check if " + record.tracking_number + " order existed.");
  }
  if (*exists) {
    log.info("Order with ticket number: " + ticket + " already exists, it will not be inserted again.");
    return false;
  }
  log.info("Order with ticket number: " + ticket + " will be inserted into db.");

  // The order file does not supply the phone used here. The ticket leads to a customer number in
  // kOrdersFile, and that number leads to the phone in kCustomersFile, so the second lookup
  // depends on the first.
  auto customer = lookup_ticket_customer(settings.computerSystemDataPath, ticket, kOrdersFile);
  if (!customer) {
    log.error("Customer lookup FAILED | ticket_number=" + ticket + " | file=" + std::string(kOrdersFile) +
              " | error=" + customer.error());
    return cannot("failed to get customer number for ticket " + ticket + ".");
  }
  log.info("Customer lookup success | ticket_number=" + ticket + " | customer_number=" + *customer);

  auto phone = lookup_customer_phone(settings.computerSystemDataPath, *customer, kCustomersFile);
  if (!phone) {
    log.error("Phone lookup FAILED | customer_number=" + *customer + " | file=" + std::string(kCustomersFile) +
              " | error=" + phone.error());
    return cannot("failed to get phone number for customer " + *customer + ".");
  }
  log.info("Phone lookup success | customer_number=" + *customer + " | phone_number=" + *phone);
  // The move leaves the local phone text unspecified, so the log line above has to come first.
  record.delivery_location.phone = std::move(*phone);

  // The insert must come before the deletion: the other way round, a failed insert would lose the
  // order, since the file is its source.
  if (auto inserted = insert_computer_record(pool, record); !inserted) {
    log.error("Failed to insert shipment: " + inserted.error());
    return cannot("failed to insert order with tracking number: " + record.tracking_number);
  }
  log.info("Successfully inserted shipment with ticket number: " + ticket);

  // A failed deletion makes the whole outcome an error, so this order is missing from the batch's
  // count although its row is stored.
  if (auto deleted = delete_file(path); !deleted) {
    // The row stays: handed over again, the file is skipped as stored already.
    log.error("Failed to delete TAB file after inserting shipment: " + deleted.error());
    return std::unexpected("Cannot delete TAB file for file: " + shown);
  }
  log.info("Deleting .TAB file " + shown);
  return true;
}

}  // namespace

// The static is built on the first call, which C++ makes thread-safe, and lives until the program
// ends, so callers may keep the reference.
const ImportHooks& desktop_import_hooks() {
  static const ImportHooks hooks{
      .sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); },
      .notify = platform::show_notification,
  };
  return hooks;
}

void process_tab_file(const std::vector<fs::path>& paths, std::string_view reason,
                      const settings::StoredComputerRXPharmacySettings& settings, platform::App& app,
                      sqlite::Connection& pool, bool verbose, const ImportHooks& hooks) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  // An empty batch ends before the first log line and sends no event.
  if (paths.empty()) return;
  log.info(
      fmt::format("ComputerRX watcher: processing {} {} .tab file(s): {}", paths.size(), reason, quoted_paths(paths)));

  // Counts only outcomes of true. One new file, one already stored and one failed give 1.
  unsigned count = 0;
  for (const auto& path : paths) {
    auto outcome = import_file(path, settings, app, pool, verbose, hooks);
    if (!outcome) {
      // Written whatever the verbose flag says: a file left behind must be explained.
      log::error(kWatcherTarget, "ComputerRX watcher: error processing " + quoted_path(path) + ": " + outcome.error());
    } else if (*outcome) {
      ++count;
    }
  }

  // Reached even when count is 0, as when each file was skipped or failed.
  watcher::tell_orders_arrived(app, kArrivalNotice, count, hooks.notify, log);
}

}  // namespace ve::computer_rx
