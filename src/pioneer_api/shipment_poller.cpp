/*
 * Repeats a timed pass that asks the courier about active shipments and closes the delivered ones.
 * A pass reads the settings and rows, collects the delivered shipments in memory, then posts the
 * proofs that are due and finally marks the rows. The database status is the only memory between
 * passes: a shipment whose query, post or update fails is logged and left as it is, so the next
 * pass finds it again. Missing settings or a failed row query end the pass early.
 */
#include "src/pioneer_api/shipment_poller.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "src/db/local_database.hpp"
#include "src/pioneer_api/log_text.hpp"
#include "src/pioneer_api/shipment_records.hpp"
#include "src/pioneer_api/signature_upload.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/net/http_connections.hpp"
#include "src/poller/courier.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/text/debug_text.hpp"

namespace ve::pioneer_api {
namespace {

// Values of shipments.pharmacy_software whose delivered rows this poller closes, and
// whether the system is sent the proof of delivery before its row is closed.
struct HandledSoftware {
  std::string_view name;
  bool posts_proof_of_delivery;
};
constexpr std::array<HandledSoftware, 4> kHandledSoftware{{
    {.name = "PioneerApi", .posts_proof_of_delivery = true},
    {.name = "Database", .posts_proof_of_delivery = false},
    {.name = "Pioneer", .posts_proof_of_delivery = false},
    {.name = "Liberty", .posts_proof_of_delivery = false},
}};

// The name must match exactly, case included. The pointer leads into the constant table and stays
// valid; null means that the software is missing or not in the table.
const HandledSoftware* handled(const std::optional<std::string>& software) {
  if (!software) return nullptr;
  const auto found = std::ranges::find(kHandledSoftware, *software, &HandledSoftware::name);
  return found == kHandledSoftware.end() ? nullptr : &*found;
}

// A missing or unknown name gives false too, but such rows never get into the delivery list, so
// there false means that the row is closed without a post.
bool posts_proof_of_delivery(const std::optional<std::string>& software) {
  const HandledSoftware* system = handled(software);
  return system != nullptr && system->posts_proof_of_delivery;
}

// Some("CustomQR") or None.
std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + text::debug_quoted(*text) + ")" : "None";
}

// Tracking numbers and error texts come from outside: none may start a line of its own.
log::VerboseLog tick_log(bool verbose) { return {kPollerLogTarget, verbose, escape_controls}; }

std::string error_text(const poller::PollerError& error) { return poller::display_poller_error(error); }

// Joins two sources: the signature and document links come from the courier's answer, everything
// else from the database row.
DeliveredShipment delivered(const db::ShipmentRecord& row, const poller::OrderStatusResponse& status) {
  return {.tracking_number = row.tracking_number,
          .sale_transaction_id = row.sale_transaction_id,
          .signature_url = status.signature_url,
          .vpod_download = status.vpod_download,
          .shipment_id = row.shipment_id,
          .pharmacy_software = row.pharmacy_software,
          .id = row.id};
}

}  // namespace

void run_pioneer_poller(platform::AppHandle app, const poller::LoopControl& control) {
  run_pioneer_poll_loop(std::move(app), control, kPioneerPollInterval);
}

void run_pioneer_poll_loop(platform::AppHandle app, const poller::LoopControl& control, std::chrono::seconds interval) {
  // Read once, before the loop, and passed to each pass; a setting that cannot be read counts as
  // off.
  const bool verbose = settings::read_verbose_logging(*app).value_or(false);
  tick_log(verbose).info("Pioneer poller started. Checking every " + std::to_string(interval.count()) + " seconds");
  // The wait comes before the pass, so a stop during the first interval ends the loop with no pass
  // made.
  while (control.pause(interval)) {
    // Held until the end of this turn of the loop, so it covers the whole pass but not the wait.
    const auto pass = control.lock_pass();
    run_pioneer_tick(*app, verbose);
  }
}

void run_pioneer_tick(const platform::App& app, bool verbose) {
  const log::VerboseLog say = tick_log(verbose);
  const auto courier = settings::read_courier_settings(app);
  if (!courier) {
    // Settings that are not configured give a warning, settings that fail to read an error; both
    // end the pass before the database is opened.
    if (courier.error().kind == settings::SettingsError::Kind::NotConfigured)
      say.warn("Poller tick skipped: courier settings are not configured");
    else
      say.error("Failed to read settings: " + settings::display_settings_error(courier.error()));
    return;
  }
  const std::string database = db::get_database_url(app);
  const auto shipments = get_active_shipments(database);
  if (!shipments) {
    say.error("Failed to query shipments: " + error_text(shipments.error()));
    return;
  }
  say.info("Pioneer poller: tick started — found " + std::to_string(shipments->size()) + " active shipments to check");

  std::vector<DeliveredShipment> deliveries;
  // One connection object is shared by the status requests of this pass and goes away with it.
  platform::HttpConnections connections;
  for (const auto& shipment : *shipments) {
    const std::string id = std::to_string(shipment.id);
    // An order the courier booked without a tracking number cannot be asked about.
    if (!shipment.tracking_number || shipment.tracking_number->empty()) {
      say.info("Shipment " + id + " has no tracking number, skipping");
      continue;
    }
    const std::string& tracking = *shipment.tracking_number;
    say.info("Checking shipment " + id + " (tracking: " + tracking + ")");
    const auto status = poller::get_order_status(*courier, tracking, &connections);
    // One failed query does not stop the others; the row keeps its status and is asked about again
    // at the next pass.
    if (!status) {
      say.error("    Failed to check status: " + error_text(status.error()));
      continue;
    }
    say.info("Pioneer poller: shipment " + id + " tracking " + tracking +
             " status_code=" + std::to_string(status->status_code) + " (" +
             std::string(poller::status_code_name(status->status_code)) + ")");
    if (status->status_code != poller::courier_status::delivered) continue;
    // A delivered row of other software is only logged. Its status does not change here, so it
    // turns up again at later passes.
    if (handled(shipment.pharmacy_software) != nullptr)
      deliveries.push_back(delivered(shipment, *status));
    else
      say.info("Pioneer poller: shipment " + id + " is delivered but pharmacy_software=" +
               debug_optional(shipment.pharmacy_software) + " is not handled, skipping");
  }
  // The second figure is whatever was not collected, which includes skipped rows, failed queries
  // and delivered rows of other software. With 5 rows, 2 collected and 1 failed query it reads "2
  // delivered, 3 still active". Each row is collected at most once, so the subtraction cannot go
  // below zero.
  say.info("Pioneer poller: tick complete — " + std::to_string(deliveries.size()) + " delivered, " +
           std::to_string(shipments->size() - deliveries.size()) + " still active");

  // Every post of the pass comes before the first row is closed.
  std::vector<std::int64_t> to_mark;
  for (const auto& delivery : deliveries) {
    if (!posts_proof_of_delivery(delivery.pharmacy_software)) {
      to_mark.push_back(delivery.id);
      continue;
    }
    const std::string id = std::to_string(delivery.id);
    if (auto posted = post_signature_to_pioneer_api(delivery, *courier, app, verbose); !posted) {
      say.error("Failed to post signature for order " + id + ": " + error_text(posted.error()));
      // Leaving the id out of the list keeps the row active, and that is what brings about the
      // next attempt.
      continue;
    }
    say.info("Successfully posted signature for order " + id);
    to_mark.push_back(delivery.id);
  }
  for (const auto id : to_mark) {
    const std::string shown = std::to_string(id);
    // Three outcomes: an error, true for a changed row, and false when the id matches no row.
    // After an error the row is still active, so the next pass takes it up again, post included.
    const auto marked = mark_shipment_delivered(database, id);
    if (!marked)
      say.error("Failed to mark shipment " + shown + " as delivered: " + error_text(marked.error()));
    else if (*marked)
      say.info("Successfully marked shipment " + shown + " as delivered");
    else
      say.warn("Shipment " + shown + " not found for marking delivered");
  }
}

}  // namespace ve::pioneer_api
