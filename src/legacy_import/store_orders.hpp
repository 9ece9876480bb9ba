// One reading of a store's lines for the imports and the previews alike: a line is
// a fault (not UTF-8, or no record), a record left out (a field missing, or a line
// the store has since replaced or deleted) or an order, which goes to the caller's
// sink: the import inserts it, the preview counts it.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/legacy_import/import_log.hpp"
#include "src/legacy_import/legacy_import_report.hpp"
#include "src/legacy_import/local_orders.hpp"
#include "src/legacy_import/store_file.hpp"

namespace ve::legacy_import {

enum class LineVerdict { missing_fields, removed, order };

struct LineFaultTexts {
  std::string_view read;   // a line that is not UTF-8
  std::string_view parse;  // a line that is no record, logged with the reader's error
};

// `counts`: a report with total_lines, parse_errors and skipped_missing_fields.
// `parse(text)` gives the record or the reader's error text; `verdict(line, record)`
// a LineVerdict; `order(line, record)` false to stop the read.
template <class Counts, class Parse, class Verdict, class Order>
std::expected<void, std::string> for_each_order(StoreFile& file, const LineLog& log, LineFaultTexts texts,
                                                Counts& counts, Parse&& parse, Verdict&& verdict, Order&& order) {
  return for_each_line(file, [&](const StoreLine& line) {
    if (!line.readable) {
      ++counts.parse_errors;
      log.fault(texts.read, kNotUtf8);
      return true;
    }
    ++counts.total_lines;
    auto record = parse(line.text);
    if (!record) {
      ++counts.parse_errors;
      log.fault(texts.parse, record.error());
      return true;
    }
    switch (verdict(line, *record)) {
      case LineVerdict::missing_fields:
        ++counts.skipped_missing_fields;
        return true;
      case LineVerdict::removed:
        return true;
      case LineVerdict::order:
        break;
    }
    return order(line, *record);
  });
}

// The import's sink: the order counted as parsed, then as inserted or a duplicate.
// False when the insert fails, with its text kept in `failure`, to stop the read.
inline bool insert_order(RowInserter& inserter, const std::vector<sqlite::Value>& values, LegacyImportResult& result,
                         std::optional<std::string>& failure) {
  ++result.parsed_rows;
  auto added = inserter.insert(values);
  if (!added) {
    failure = std::move(added.error().message);
    return false;
  }
  ++(*added ? result.inserted_rows : result.skipped_duplicates);
  return true;
}

// The end of an import run: committed, unless an insert or the read failed, when
// leaving without a commit rolls the whole run back.
inline settings::SettingsRead<LegacyImportResult> committed(sqlite::Transaction& transaction,
                                                            std::optional<std::string> insert_failure,
                                                            std::expected<void, std::string> read,
                                                            LegacyImportResult result) {
  if (insert_failure) return std::unexpected(file_system_error(std::move(*insert_failure)));
  if (!read) return std::unexpected(file_system_error(std::move(read.error())));
  if (auto done = transaction.commit(); !done)
    return std::unexpected(file_system_error(std::move(done.error().message)));
  return result;
}

}  // namespace ve::legacy_import
