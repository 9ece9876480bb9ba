/*
 * Reads columns of the current row by name and accepts only certain storage classes for each
 * wanted type. The typed reads get the raw value through value, which reports a missing column,
 * then settle NULL, then take the classes they accept and turn the rest into a mismatch message.
 * int32 goes through int64 and adds a range check.
 */
#include "src/db/row_reader.hpp"

#include <limits>

#include "src/text/utf8.hpp"

namespace ve::db {
namespace {

std::string_view storage_class(const sqlite::Value& value) {
  // The cases are positions of the alternatives in sqlite::Value, so a change to their order there
  // must be followed here.
  switch (value.index()) {
    case 0:
      return "NULL";
    case 1:
      return "INTEGER";
    case 2:
      return "REAL";
    case 3:
      return "TEXT";
    default:
      return "BLOB";
  }
}

std::string mismatch(std::string_view column, std::string_view wanted, const sqlite::Value& found) {
  return "column `" + std::string(column) + "` cannot be decoded as " + std::string(wanted) + " from " +
         std::string(storage_class(found));
}

Decoded<std::string> checked_text(std::string_view column, std::string text) {
  // By default nlohmann's dump throws on a string that is not UTF-8, so such text is refused here,
  // before it gets into a record.
  if (!text::is_utf8(text)) return std::unexpected("column `" + std::string(column) + "` holds text that is not UTF-8");
  return text;
}

}  // namespace

int RowReader::index_of(std::string_view column) const {
  // A linear search with exact comparison; if the query yields a name twice, the first column
  // wins.
  for (int i = 0; i < row_.column_count(); ++i)
    if (row_.column_name(i) == column) return i;
  return -1;
}

Decoded<sqlite::Value> RowReader::value(std::string_view column) const {
  const int index = index_of(column);
  if (index < 0) return std::unexpected("no column named `" + std::string(column) + "` in the row");
  return row_.column(index);
}

Decoded<std::string> RowReader::text(std::string_view column) const {
  auto v = value(column);
  if (!v) return std::unexpected(v.error());
  if (std::holds_alternative<std::nullptr_t>(*v)) return std::string();
  if (auto* s = std::get_if<std::string>(&*v)) return checked_text(column, std::move(*s));
  return std::unexpected(mismatch(column, "text", *v));
}

Decoded<std::optional<std::string>> RowReader::optional_text(std::string_view column) const {
  auto v = value(column);
  if (!v) return std::unexpected(v.error());
  // Unlike in text, NULL stays distinct from a stored empty text.
  if (std::holds_alternative<std::nullptr_t>(*v)) return std::optional<std::string>();
  if (auto* s = std::get_if<std::string>(&*v)) return checked_text(column, std::move(*s));
  return std::unexpected(mismatch(column, "text", *v));
}

Decoded<bool> RowReader::flag(std::string_view column) const {
  auto v = value(column);
  if (!v) return std::unexpected(v.error());
  if (std::holds_alternative<std::nullptr_t>(*v)) return false;
  if (auto* i = std::get_if<std::int64_t>(&*v)) return *i != 0;
  // Only these exact spellings count: the texts 'TRUE' and '1' are mismatches, and so is a REAL
  // 1.0.
  if (auto* s = std::get_if<std::string>(&*v); s && (*s == "true" || *s == "false")) return *s == "true";
  return std::unexpected(mismatch(column, "a flag", *v));
}

Decoded<std::int32_t> RowReader::int32(std::string_view column) const {
  auto whole = int64(column);
  if (!whole) return std::unexpected(whole.error());
  // Checked before the cast, so that 2147483648 becomes an error and not a negative number.
  if (*whole < std::numeric_limits<std::int32_t>::min() || *whole > std::numeric_limits<std::int32_t>::max())
    return std::unexpected("column `" + std::string(column) + "` holds " + std::to_string(*whole) +
                           ", which does not fit in 32 bits");
  return static_cast<std::int32_t>(*whole);
}

Decoded<std::int64_t> RowReader::int64(std::string_view column) const {
  auto v = value(column);
  if (!v) return std::unexpected(v.error());
  if (std::holds_alternative<std::nullptr_t>(*v)) return std::int64_t{0};
  // No conversion is tried: a REAL 3.0 or a TEXT '3' is a mismatch.
  if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
  return std::unexpected(mismatch(column, "a whole number", *v));
}

}  // namespace ve::db
