// The current row of a statement read by column name, with the rules the order
// records decode by: texts, optional texts, flags and whole numbers, each from
// the storage classes it accepts. Columns that nothing asks for are ignored and
// the query's column order does not matter. Errors name the column.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/sqlite/sqlite.hpp"

namespace ve::db {

template <class T>
using Decoded = std::expected<T, std::string>;

class RowReader {
 public:
  // The statement must stand on a row and outlive the reader.
  explicit RowReader(const sqlite::Statement& row) : row_(row) {}

  bool has(std::string_view column) const { return index_of(column) >= 0; }

  // NULL gives the empty text; TEXT must be UTF-8.
  Decoded<std::string> text(std::string_view column) const;
  // NULL gives no value.
  Decoded<std::optional<std::string>> optional_text(std::string_view column) const;
  // NULL is false, an INTEGER is true unless 0. The page's SQL service stores its
  // booleans as the texts 'true' and 'false', so those two read as the flag too.
  Decoded<bool> flag(std::string_view column) const;
  // NULL gives 0.
  Decoded<std::int32_t> int32(std::string_view column) const;
  Decoded<std::int64_t> int64(std::string_view column) const;

 private:
  int index_of(std::string_view column) const;
  Decoded<sqlite::Value> value(std::string_view column) const;

  const sqlite::Statement& row_;
};

}  // namespace ve::db
