// The PrimeRx and ComputerRx imports: one procedure, two sets of settings. The
// ComputerRx import reads its deletions before it touches the database and only
// then reads the verbose setting; the PrimeRx import reads the setting first and
// its deletions inside the transaction.
#include <optional>

#include "src/legacy_import/import_log.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/legacy_import/local_orders.hpp"
#include "src/legacy_import/order_rows.hpp"
#include "src/legacy_import/store_index.hpp"
#include "src/legacy_import/store_orders.hpp"

namespace ve::legacy_import {
namespace {

// What differs between the two imports; run holds the steps they share. The fault texts end in ":
// " because the error is appended directly.
struct ImportSettings {
  std::string_view command;
  settings::SettingsRead<std::filesystem::path> (*store)(const RoamingFolder&);
  // Decides when the first pass runs: true puts it before the database is opened, false puts it
  // inside the transaction.
  bool index_before_database;
  std::optional<std::string_view> pass1_read_text;  // none: the first pass is silent
  std::string_view read_text;
  std::string_view parse_text;
  std::string_view insert;
  std::expected<OrderRow, std::string> (*row_of)(std::string_view line);
  // A tombstone has no key: the ComputerRx import counts it as a record with a
  // missing field, the PrimeRx import passes it over as deleted, uncounted.
  bool deletions_before_key_test;
};

const ImportSettings kPrimeRx{
    .command = "migrate_legacy_prime_rx_orders",
    .store = legacy_prime_rx_db_path,
    .index_before_database = false,
    .pass1_read_text = "Failed to read legacy PrimeRX line: ",
    .read_text = "Failed to read legacy PrimeRX line: ",
    .parse_text = "Failed to parse legacy PrimeRX line as JSON: ",
    .insert = kInsertPrimeOrder,
    .row_of = prime_rx_row,
    .deletions_before_key_test = true,
};

const ImportSettings kComputerRx{
    .command = "migrate_legacy_computer_rx_orders",
    .store = legacy_computer_rx_db_path,
    .index_before_database = true,
    .pass1_read_text = std::nullopt,
    .read_text = "Failed to read legacy computerRX line: ",
    .parse_text = "Failed to parse legacy ComputerRX line as JSON: ",
    .insert = kInsertComputerOrder,
    .row_of = computer_rx_row,
    .deletions_before_key_test = false,
};

// Runs the first pass, which builds the index of deleted and replaced lines. A line that is not
// UTF-8 reaches the callback and is at most logged; only a failure of the pass itself becomes an
// error.
std::expected<StoreIndex, settings::SettingsError> index_of(StoreFile& file, const LineLog& log,
                                                            std::optional<std::string_view> read_text) {
  auto index = index_store(file, [&] {
    if (read_text) log.fault(*read_text, kNotUtf8);
  });
  if (!index) return std::unexpected(file_system_error(std::move(index.error())));
  return std::move(*index);
}

// Goes from path to store, database, transaction, inserts and commit, with the index built at one
// of two points on the way. Each step returns its error at once, so later steps can rely on the
// earlier ones.
ImportOutcome run(const ImportSettings& s, const ImportContext& context) {
  auto path = s.store(context.roaming_folder);
  if (!path) return std::unexpected(std::move(path.error()));
  // With the index built first, the log starts silent and is replaced once the transaction is
  // open.
  LineLog log(s.index_before_database ? false : read_verbose_flag(context.app));
  LegacyImportResult result{.found_file = store_found(*path), .file_path = store_path_text(*path)};
  // A missing store is a normal result with zero counts, and the database is not opened for it.
  if (!result.found_file) return result;

  auto store = open_for_two_passes(*path);
  if (!store) return std::unexpected(file_system_error(std::move(store.error())));
  // Empty until one of the two branches below fills it. Both do so before the verdict reads it, so
  // the dereference there needs no check.
  std::optional<StoreIndex> index;
  if (s.index_before_database) {
    auto read = index_of(store->index, log, std::nullopt);
    if (!read) return std::unexpected(std::move(read.error()));
    index = std::move(*read);
  }

  auto connection = open_local_database(context.app);
  if (!connection) return std::unexpected(std::move(connection.error()));
  // Every return between here and the call to committed leaves the transaction uncommitted, so no
  // rows are kept.
  auto transaction = sqlite::Transaction::begin(*connection);
  if (!transaction) return std::unexpected(file_system_error(std::move(transaction.error().message)));
  if (s.index_before_database) {
    log = LineLog(read_verbose_flag(context.app));
  } else {
    auto read = index_of(store->index, log, s.pass1_read_text);
    if (!read) return std::unexpected(std::move(read.error()));
    index = std::move(*read);
  }

  // Holds a reference to the connection, so it must be declared after it and destroyed before it.
  RowInserter inserter(*connection, s.insert);
  std::optional<std::string> insert_failure;
  // The order of the tests decides how a removed line without a key counts: PrimeRx calls it
  // removed, ComputerRx calls it missing_fields. A removed line with a key is removed in both, and
  // a line that stays but has no key is missing_fields in both.
  const auto verdict = [&](const StoreLine& line, OrderRow& row) {
    const bool removed = index->removes(line.number, &row.document_id);
    if (removed && s.deletions_before_key_test) return LineVerdict::removed;
    if (row.key.empty()) return LineVerdict::missing_fields;
    return removed ? LineVerdict::removed : LineVerdict::order;
  };
  auto read = for_each_order(store->orders, log, {s.read_text, s.parse_text}, result, s.row_of, verdict,
                             [&](const StoreLine&, const OrderRow& row) {
                               return insert_order(inserter, row.values, result, insert_failure);
                             });
  // The insert failure is handed over apart from the outcome of the reading, so the end of the
  // transaction is decided with both known.
  return committed(*transaction, std::move(insert_failure), std::move(read), std::move(result));
}

}  // namespace

// The summary line is written after run has returned, when its transaction and connection are
// already gone.
ImportOutcome migrate_prime_rx_orders(const ImportContext& context) {
  return summarised(kPrimeRx.command, run(kPrimeRx, context));
}

ImportOutcome migrate_computer_rx_orders(const ImportContext& context) {
  return summarised(kComputerRx.command, run(kComputerRx, context));
}

}  // namespace ve::legacy_import
