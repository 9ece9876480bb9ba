/*
 * Converts import file text to records and back. Reading maps the header's names to record members
 * once and then fills each row through that map, while writing follows one fixed column order.
 * Both the parser and unfinished_record_start walk the text with CsvReader, so they agree on where
 * a record begins and ends.
 */
#include "src/prime_rx/import_csv.hpp"

#include <array>
#include <optional>

#include "src/prime_rx/csv_reader.hpp"
#include "src/prime_rx/csv_writer.hpp"
#include "src/settings/settings_file.hpp"

namespace ve::prime_rx {
namespace {

std::string place(const CsvPosition& p) {
  return "record " + std::to_string(p.record) + " (line: " + std::to_string(p.line) +
         ", byte: " + std::to_string(p.byte) + ")";
}

// Which DeliveryRecord member each column fills (null for other columns), and
// the reason the header cannot fill a record, if any.
struct ColumnMap {
  // One entry for each header column, in header order, so a field's index in a row is also its
  // index here.
  std::vector<std::string DeliveryRecord::*> members;
  std::size_t order_id = 0;  // the column of OrderID, once `failure` is empty
  std::optional<std::string> failure;
};

ColumnMap map_columns(const std::vector<std::string>& header) {
  const auto& fields = delivery_fields();
  ColumnMap map;
  // Indexed in step with delivery_fields(), which must not hold more than twelve entries.
  std::array<bool, 12> seen{};
  for (const std::string& name : header) {
    std::string DeliveryRecord::*member = nullptr;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != name) continue;
      // The first failure is kept: a duplicate stops later ones from replacing it and also skips
      // the search for missing fields.
      if (seen[i] && !map.failure) map.failure = "duplicate field `" + name + "`";
      seen[i] = true;
      member = fields[i].member;
      // Read before the push_back below, so the size is this column's own index, 0 when OrderID
      // comes first.
      if (member == &DeliveryRecord::OrderID) map.order_id = map.members.size();
    }
    // Unknown columns are pushed as null too; leaving them out would shift the columns after them
    // onto the wrong members.
    map.members.push_back(member);
  }
  for (std::size_t i = 0; i < fields.size() && !map.failure; ++i)
    if (!seen[i]) map.failure = "missing field `" + std::string(fields[i].name) + "`";
  return map;
}

// The order in which a row's values are written back: that of import_header_line.
constexpr std::array<std::string DeliveryRecord::*, 12> kWrittenColumns = {
    &DeliveryRecord::OrderID, &DeliveryRecord::FirstName, &DeliveryRecord::LastName, &DeliveryRecord::Add1,
    &DeliveryRecord::Add2,    &DeliveryRecord::State,     &DeliveryRecord::City,     &DeliveryRecord::ZipCode,
    &DeliveryRecord::RxList,  &DeliveryRecord::RxCount,   &DeliveryRecord::PhoneNum, &DeliveryRecord::Notes,
};

}  // namespace

bool is_import_file_name(std::string_view name) {
  if (name.size() != import_file_name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only `name` is folded, so import_file_name itself has to stay in lower case.
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != import_file_name[i]) return false;
  }
  return true;
}

ImportRows parse_import_csv(std::string_view text) { return parse_import_csv(text, {}); }

ImportRows parse_import_csv(std::string_view text, const std::function<bool(std::string_view)>& keep) {
  CsvReader reader(text);
  CsvRecord header;
  if (!reader.next(header)) return {};
  const ColumnMap columns = map_columns(header.fields);

  // Grown by the rows read, never sized by the text's line feeds, which may all be
  // blank lines and would ask for a row's memory each.
  std::vector<DeliveryRecord> rows;
  CsvRecord record;
  while (reader.next(record)) {
    // Equal counts are what make the indexing by order_id and through `members` below stay within
    // the row.
    if (record.fields.size() != header.fields.size())
      return std::unexpected("CSV error: " + place(record.position) + ": found record with " +
                             std::to_string(record.fields.size()) + " fields, but the previous record has " +
                             std::to_string(header.fields.size()) + " fields");
    // Comes before `keep`, because without an OrderID column order_id is still 0 and another
    // column's value would be passed as the ID.
    if (columns.failure)
      return std::unexpected("CSV deserialize error: " + place(record.position) + ": " + *columns.failure);
    if (keep && !keep(record.fields[columns.order_id])) continue;
    DeliveryRecord& row = rows.emplace_back();
    for (std::size_t i = 0; i < record.fields.size(); ++i)
      if (columns.members[i]) row.*columns.members[i] = std::move(record.fields[i]);
  }
  return rows;
}

std::size_t unfinished_record_start(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  // Each record sets this again, so the last one decides: "h\nrow" gives 2, "h\nrow\n" gives 6,
  // and empty text gives 0.
  std::size_t start = text.size();
  while (reader.next(record)) start = record.ended_by_line_break ? text.size() : record.position.byte;
  return start;
}

ImportRows read_import_csv(const std::string& path) {
  auto text = settings::read_utf8_file(path);
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_import_csv(*text);
}

std::string import_file_text(std::span<const DeliveryRecord* const> rows, bool add_new_line) {
  std::string text(import_header_line);
  // With no rows and no `add_new_line`, the result is the bare header without a line break.
  if (!rows.empty() || add_new_line) text.push_back('\n');
  std::array<std::string_view, 12> values;
  for (const DeliveryRecord* row : rows) {
    // The values are views into the row's own strings, so the rows must stay alive and unchanged
    // until the record is appended.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = row->*kWrittenColumns[i];
    append_csv_record(text, values);
  }
  return text;
}

}  // namespace ve::prime_rx
