/*
 * Builds a database record from the parsed rows of one order plus the pharmacy's location and
 * price defaults. convert_to_multiple_obj checks row 0 first, then takes the ticket, address and
 * form from it, while item_list and join_rx_numbers go over all rows. The record starts with the
 * fresh status and the current local time.
 */
#include "src/computer_rx/order_record.hpp"

#include <fmt/format.h>

#include <chrono>

#include "src/computer_rx/folder_watcher_log.hpp"
#include "src/db/pickup_location.hpp"
#include "src/text/local_clock.hpp"

namespace ve::computer_rx {
namespace {

// Column 15, the declared value, is the highest one read from row 0, hence 16. Later rows are not
// held to this and are checked where they are used.
constexpr std::size_t kRowZeroColumns = 16;

settings::SettingsError parsing(std::string message) {
  return {settings::SettingsError::Kind::Parsing, std::move(message)};
}

// Rows too short for the chosen form are skipped, not treated as errors. The long form needs five
// columns, so a row with three is missing from this text but still appears in the list from
// join_rx_numbers.
std::string item_list(const TabRows& rows, bool long_form) {
  std::string text = "The Order Contains: \n";
  for (const auto& row : rows) {
    if (long_form && row.size() >= 5) text += row[2] + " for " + row[4] + "," + row[3] + ".\n\n";
    if (!long_form && row.size() >= 3) text += row[2] + "\n";
  }
  return text;
}

}  // namespace

std::expected<db::ComputerRecord, settings::SettingsError> convert_to_multiple_obj(
    const TabRows& rows, const settings::StoredLocation& location, const settings::StoredLocationDefaults& defaults,
    bool verbose) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  if (rows.empty()) {
    // The row list is empty here, so its debug form is always "[]".
    log.info("ERROR ON ConvertToMultipleObj: []");
    return std::unexpected(parsing("Error converting to multiple object"));
  }
  const TabRow& c = rows.front();
  if (c.size() < kRowZeroColumns) {
    log.error(fmt::format("convert_to_multiple_obj: row has {} columns, expected at least 16", c.size()));
    return std::unexpected(parsing(fmt::format("Malformed .TAB row: {} columns, expected at least 16", c.size())));
  }
  const bool long_form = !c[3].empty() || !c[4].empty();

  db::ComputerRecord r;
  r.ticket_number = c[1];
  r.description = item_list(rows, long_form);
  r.rx_list = join_rx_numbers(rows);
  r.reference_number = c[2];
  r.price_set_text = defaults.defaultPriceLevelString;
  r.price_set_id = defaults.defaultPriceLevelId;
  r.declared_value = c[15];

  r.collection_location = db::pickup_location(location);

  // Column 9 is the recipient's name: it goes to the company in the long form and to the contact
  // in the short form, and the other of the two is not set here.
  auto& to = r.delivery_location;
  (long_form ? to.company_name : to.contact_name) = c[9];
  to.address_line_1 = c[10];
  to.address_line_2 = c[11];
  to.city = c[12];
  to.state = c[13];
  to.postal_code = c[14];
  to.country = "USA";

  r.status = db::order_status::fresh;
  r.created_date = format_created_date(text::local_time(std::chrono::system_clock::now()));
  return r;
}

std::string join_rx_numbers(const TabRows& rows) {
  std::string joined;
  // A flag rather than a test for empty text, so an empty first number still gets its separator:
  // "" and "123" give ", 123".
  bool first = true;
  for (const auto& row : rows) {
    if (row.size() < 3) continue;
    if (!first) joined += ", ";
    joined += row[2];
    first = false;
  }
  return joined;
}

// std::tm counts months from 0 and years from 1900, so March 2025 arrives as 2 and 125 and needs
// both corrections.
std::string format_created_date(const std::tm& local) {
  return fmt::format("{}/{}/{}  {}:{:02} {}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                     text::hour_of_12(local), local.tm_min, text::am_pm(local));
}

}  // namespace ve::computer_rx
