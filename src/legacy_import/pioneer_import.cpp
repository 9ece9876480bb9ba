/*
 * Copies the shipments of the predecessor's store into the local shipments table, all or none. The
 * store is read twice: the first pass indexes which lines were replaced or deleted, the second
 * turns the remaining complete lines into values and inserts them inside one transaction. A store
 * that is not found is a result with found_file false, returned before the database is opened.
 */
#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/entry_date.hpp"
#include "src/legacy_import/import_log.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/legacy_import/local_orders.hpp"
#include "src/legacy_import/pioneer_lines.hpp"

namespace ve::legacy_import {
namespace {

constexpr std::string_view kCommand = "migrate_legacy_pioneer_orders";

std::vector<sqlite::Value> shipment_values(PioneerShipment& s, const std::optional<DocumentFacts>& facts) {
  const bool finished = finished_by_predecessor(facts);
  // Stays NULL unless the shipment is finished, which already implies that facts holds a value.
  sqlite::Value completed = nullptr;
  if (finished) completed = date_or_now(facts->completed_at);
  // Bound twice, as the stored id and as the key of the NOT EXISTS test, so it is copied before
  // the move. The braces evaluate left to right, so sales_receipt must likewise be copied first
  // and moved second.
  const std::string id = s.shipment_id;
  return {nullptr,
          std::string(kPioneerApi),
          std::move(s.tracking_number),
          s.sales_receipt,
          std::move(s.sales_receipt),
          std::string(finished ? "delivered" : "created"),
          date_or_now(s.created_at),
          std::move(s.sales_transaction_id),
          std::move(s.shipment_id),
          std::move(completed),
          id};
}

ImportOutcome run(const ImportContext& context) {
  auto path = legacy_pioneer_db_path(context.roaming_folder);
  if (!path) return std::unexpected(std::move(path.error()));
  LegacyImportResult result{.found_file = store_found(*path), .file_path = store_path_text(*path)};
  if (!result.found_file) return result;

  auto store = open_for_two_passes(*path);
  if (!store) return std::unexpected(file_system_error(std::move(store.error())));
  auto connection = open_local_database(context.app);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto transaction = sqlite::Transaction::begin(*connection);
  if (!transaction) return std::unexpected(file_system_error(std::move(transaction.error().message)));
  const LineLog log(read_verbose_flag(context.app));

  // Unreadable lines are ignored here because the second pass counts and logs them.
  auto index = index_store(store->index, [] {});
  if (!index) return std::unexpected(file_system_error(std::move(index.error())));
  RowInserter inserter(*connection, kInsertShipment);
  std::optional<std::string> insert_failure;
  auto read =
      for_each_pioneer_shipment(store->orders, *index, log, result, [&](PioneerShipment& shipment, const auto& facts) {
        return insert_order(inserter, shipment_values(shipment, facts), result, insert_failure);
      });
  // A failed insert ends the read without a read error, so its text is handed over separately.
  return committed(*transaction, std::move(insert_failure), std::move(read), std::move(result));
}

}  // namespace

ImportOutcome migrate_pioneer_orders(const ImportContext& context) { return summarised(kCommand, run(context)); }

}  // namespace ve::legacy_import
