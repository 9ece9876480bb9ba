// The PrimeRx and ComputerRx previews: one procedure, two sets of settings.
#include <optional>
#include <string>
#include <vector>

#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/import_log.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/legacy_import/local_orders.hpp"
#include "src/legacy_import/order_rows.hpp"
#include "src/legacy_import/store_index.hpp"
#include "src/text/utf8.hpp"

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
  std::unique_ptr<OrderKeyReader> (*keys)();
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
    .keys = prime_rx_key_reader,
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
    .keys = computer_rx_key_reader,
};

// What the one pass over the store met, kept until the whole store is indexed: a
// later line may replace or delete a line's document. An order counts once per key,
// so only the faults need their order in the file, for the log.
struct MetLines {
  static constexpr std::size_t kNone = TextSet::npos;
  TextSet keys;
  // By document: the key of its last line when that is an order with a key.
  std::vector<std::size_t> last_key;
  // Orders that are no state of a document: without "_id", or a record in its
  // array form, which a deletion still removes by its "_id".
  struct Loose {
    std::size_t key;
    Document document;
  };
  std::vector<Loose> loose;
  struct Fault {
    std::size_t number;
    Document document;
    std::optional<std::string> text;  // the reader's error text; none: not UTF-8
  };
  std::vector<Fault> faults;

  void last_line_of(Document document, std::size_t key) {
    if (document >= last_key.size()) last_key.resize(document + 1, kNone);
    last_key[document] = key;
  }
};

// The line as met, and what it tells the store's index; false when the line is not
// UTF-8, which only the record reader's refusal may show.
bool meet(OrderKeyReader& keys, const StoreLine& line, StoreIndexer& indexer, MetLines& met) {
  auto order = keys.read(line.text);
  if (order) {
    const std::size_t key = order->key.empty() ? MetLines::kNone : met.keys.insert(order->key).first;
    if (const Document document = order->document ? indexer.add(line.number, *order->document) : kNoDocument;
        document != kNoDocument) {
      met.last_line_of(document, key);
    } else if (key != MetLines::kNone) {
      met.loose.push_back({key, indexer.name(order->document_id)});
    }
    return true;
  }
  if (!text::is_utf8(line.text)) return false;
  // A line that is no record may still be a document the store removes: then it is
  // no parse error.
  const auto facts = scan_document(line.text);
  const Document document = facts ? indexer.add(line.number, *facts) : kNoDocument;
  if (document != kNoDocument) met.last_line_of(document, MetLines::kNone);
  met.faults.push_back({line.number, document, std::move(order.error())});
  return true;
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

  // One read of the store: each line is read once, and decided after the last.
  auto file = StoreFile::open(*path, Utf8Check::by_caller);
  if (!file) return std::unexpected(file_system_error(std::move(file.error())));
  const auto keys = s.keys();
  StoreIndexer indexer;
  MetLines met;
  auto read = for_each_line(*file, [&](const StoreLine& line) {
    if (!meet(*keys, line, indexer, met)) {
      log.fault(s.pass1_read_text, s.pass1_logs_error_text ? kNotUtf8 : std::string_view());
      met.faults.push_back({line.number, kNoDocument, std::nullopt});
    }
    return true;
  });
  if (!read) return std::unexpected(file_system_error(std::move(read.error())));

  const StoreIndex index = std::move(indexer).finish();
  for (const auto& fault : met.faults) {
    if (!fault.text) {
      log.fault(s.pass2_read_text, kNotUtf8);
    } else if (!index.removes(fault.number, fault.document)) {
      log.fault(s.parse_text, *fault.text);
    } else {
      continue;
    }
    ++preview.parse_errors;
  }
  std::vector<bool> taken(met.keys.size());
  const auto count = [&](std::size_t key) {
    if (taken[key]) return;
    taken[key] = true;
    ++preview.total_lines;
    ++preview.valid_rows;
    ++(existing->contains(met.keys.text(key)) ? preview.already_imported : preview.would_insert);
  };
  for (Document document = 0; document < met.last_key.size(); ++document) {
    if (met.last_key[document] != MetLines::kNone && !index.deleted(document)) count(met.last_key[document]);
  }
  for (const auto& order : met.loose) {
    if (!index.deleted(order.document)) count(order.key);
  }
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
