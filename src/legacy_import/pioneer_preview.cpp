/*
 * Counts what an import of the same store would do, without inserting anything. It shares the
 * import's two passes and line verdicts, but its sink looks each shipment id up in a set loaded
 * from the local database instead of running the insert. A store that is not found gives a preview
 * with found_file false and no counts.
 */
#include "src/legacy_import/import_log.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/legacy_import/local_orders.hpp"
#include "src/legacy_import/pioneer_lines.hpp"

namespace ve::legacy_import {
namespace {

constexpr std::string_view kCommand = "preview_legacy_pioneer_orders_import";

PreviewOutcome run(const ImportContext& context) {
  auto path = legacy_pioneer_db_path(context.roaming_folder);
  if (!path) return std::unexpected(std::move(path.error()));
  const LineLog log(read_verbose_flag(context.app));
  LegacyImportPreview preview{.found_file = store_found(*path), .file_path = store_path_text(*path)};
  if (!preview.found_file) return preview;

  auto store = open_for_two_passes(*path);
  if (!store) return std::unexpected(file_system_error(std::move(store.error())));
  auto connection = open_local_database(context.app);
  if (!connection) return std::unexpected(std::move(connection.error()));
  // Grows with the shipments counted, as the import's duplicate test sees the rows
  // it added earlier in its run.
  auto known = read_key_set(*connection, kKnownShipmentIds);
  if (!known) return std::unexpected(std::move(known.error()));

  auto index = index_store(store->index, [] {});
  if (!index) return std::unexpected(file_system_error(std::move(index.error())));
  auto read =
      for_each_pioneer_shipment(store->orders, *index, log, preview, [&](PioneerShipment& shipment, const auto&) {
        ++preview.valid_rows;
        // The id goes into the set as it is counted. If two documents carry shipment id S1 and the
        // database does not, the first adds to would_insert and the second to already_imported.
        ++(known->insert(std::move(shipment.shipment_id)).second ? preview.would_insert : preview.already_imported);
        return true;
      });
  // The sink never stops the read, so only a failed file read ends up here.
  if (!read) return std::unexpected(file_system_error(std::move(read.error())));
  return preview;
}

}  // namespace

PreviewOutcome preview_pioneer_orders(const ImportContext& context) { return summarised(kCommand, run(context)); }

}  // namespace ve::legacy_import
