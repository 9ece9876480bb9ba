// The PrimeRx and ComputerRx previews: one procedure, two sets of settings.
#include <optional>

#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/import_log.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/legacy_import/local_orders.hpp"
#include "src/legacy_import/order_rows.hpp"
#include "src/legacy_import/store_index.hpp"

namespace ve::legacy_import {
namespace {

struct PreviewSettings {
  std::string_view command;
  settings::SettingsRead<std::filesystem::path> (*store)(const RoamingFolder&);
  std::optional<std::string_view> missing_store_error;
  std::string_view existing_keys;
  std::string_view pass1_read_text;
  bool pass1_logs_error_text;
  std::string_view pass2_read_text;
  std::string_view parse_text;
  std::expected<OrderKey, std::string> (*key_of)(std::string_view line);
};

const PreviewSettings kPrimeRx{
    .command = "preview_legacy_prime_rx_orders_import",
    .store = legacy_prime_rx_db_path,
    .missing_store_error = std::nullopt,
    .existing_keys = "SELECT order_id FROM prime WHERE order_id IS NOT NULL AND order_id <> ''",
    .pass1_read_text = "Failed to read legacy prime rx line (pass 1): ",
    .pass1_logs_error_text = true,
    .pass2_read_text = "Failed to read legacy PrimeRX line (pass 2): ",
    .parse_text = "Failed to parse legacy PrimeRX line as JSON: ",
    .key_of = prime_rx_key,
};

const PreviewSettings kComputerRx{
    .command = "preview_legacy_computer_rx_orders_import",
    .store = legacy_computer_rx_db_path,
    .missing_store_error = "Failed to get legacy computer records",
    .existing_keys = "SELECT ticket_number FROM computer WHERE ticket_number IS NOT NULL AND ticket_number <> ''",
    .pass1_read_text = "Failed to read legacy computer rx line (pass 1)",
    .pass1_logs_error_text = false,
    .pass2_read_text = "Failed to read legacy ComputerRX line (pass 2): ",
    .parse_text = "Failed to parse legacy ComputerRX line as JSON: ",
    .key_of = computer_rx_key,
};

// For a line that is no record: whether the store itself still removes it.
bool removed_as_document(const StoreIndex& index, const StoreLine& line) {
  const auto facts = scan_document(line.text);
  return facts && index.removes(line.number, facts->id ? &*facts->id : nullptr);
}

PreviewOutcome run(const PreviewSettings& s, const ImportContext& context) {
  auto path = s.store(context.roaming_folder);
  if (!path) return std::unexpected(std::move(path.error()));
  LegacyImportPreview preview{.found_file = store_found(*path), .file_path = store_path_text(*path)};
  if (!preview.found_file) {
    if (s.missing_store_error) return std::unexpected(file_system_error(std::string(*s.missing_store_error)));
    return preview;
  }

  auto connection = open_local_database(context.app);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto existing = read_key_set(*connection, s.existing_keys);
  if (!existing) return std::unexpected(std::move(existing.error()));
  const LineLog log(read_verbose_flag(context.app));

  auto first = StoreFile::open(*path);
  if (!first) return std::unexpected(file_system_error(std::move(first.error())));
  auto index = index_store(
      *first, [&] { log.fault(s.pass1_read_text, s.pass1_logs_error_text ? kNotUtf8 : std::string_view()); });
  if (!index) return std::unexpected(file_system_error(std::move(index.error())));

  auto second = StoreFile::open(*path);
  if (!second) return std::unexpected(file_system_error(std::move(second.error())));
  TextSet taken;
  auto read = for_each_line(*second, [&](const StoreLine& line) {
    if (!line.readable) {
      ++preview.parse_errors;
      log.fault(s.pass2_read_text, kNotUtf8);
      return true;
    }
    if (index->superseded(line.number)) return true;
    // A record's "_id" is the document's, so one read serves both; a removed line
    // that is no record is still no parse error.
    auto order = s.key_of(line.text);
    if (!order) {
      if (removed_as_document(*index, line)) return true;
      ++preview.parse_errors;
      log.fault(s.parse_text, order.error());
      return true;
    }
    if (index->removes(line.number, &order->document_id) || order->key.empty()) return true;
    const bool known = existing->contains(order->key);
    if (!taken.insert(std::move(order->key)).second) return true;
    ++preview.total_lines;
    ++preview.valid_rows;
    ++(known ? preview.already_imported : preview.would_insert);
    return true;
  });
  if (!read) return std::unexpected(file_system_error(std::move(read.error())));
  return preview;
}

}  // namespace

PreviewOutcome preview_prime_rx_orders(const ImportContext& context) {
  return summarised(kPrimeRx.command, run(kPrimeRx, context));
}

PreviewOutcome preview_computer_rx_orders(const ImportContext& context) {
  return summarised(kComputerRx.command, run(kComputerRx, context));
}

}  // namespace ve::legacy_import
