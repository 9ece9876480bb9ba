// Preview and import of the predecessor's three order stores into the local
// database. A preview only counts; an import copies every usable order whose key is
// new into its table inside one transaction, and keeps nothing when anything fails.
//
// Reading rules shared by all six: a store is read line by line, twice; deletion
// lines remove every line of their document, and of the lines of one document only
// the last one, its current state, counts. Among different documents with the same
// key the first one counts. Preview and import apply the same rules, so a preview's
// "wouldInsert" is the number of rows the import adds. Bad lines are counted, never
// errors; every failure of a command's own is a FileSystem error with the failing
// part's own text. Blocking: run on a task, not on the UI thread.
#pragma once
#include "src/legacy_import/legacy_import_report.hpp"
#include "src/legacy_import/legacy_store_paths.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::platform {
class App;
}

namespace ve::legacy_import {

struct ImportContext {
  const platform::App& app;  // settings and the local database
  RoamingFolder roaming_folder = desktop_roaming_folder;
};

using PreviewOutcome = settings::SettingsRead<LegacyImportPreview>;
using ImportOutcome = settings::SettingsRead<LegacyImportResult>;

// prime.db against table prime, keyed by OrderId. A missing store is a report with
// foundFile false.
PreviewOutcome preview_prime_rx_orders(const ImportContext& context);
ImportOutcome migrate_prime_rx_orders(const ImportContext& context);

// computerRx.db against table computer, keyed by TicketNumber. The preview answers a
// missing store with the error "Failed to get legacy computer records".
PreviewOutcome preview_computer_rx_orders(const ImportContext& context);
ImportOutcome migrate_computer_rx_orders(const ImportContext& context);

// pioneerApiOrders.db against the "PioneerApi" rows of table shipments, keyed by the
// trimmed shipmentId; a shipment needs a tracking number, a sale transaction id and
// a shipment id. One the predecessor had delivered or closed enters as delivered.
PreviewOutcome preview_pioneer_orders(const ImportContext& context);
ImportOutcome migrate_pioneer_orders(const ImportContext& context);

}  // namespace ve::legacy_import
