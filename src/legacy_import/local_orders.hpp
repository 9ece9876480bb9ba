// The local database as the legacy order commands use it: one connection per call,
// opened on the file the shell created (never created here), a set of the keys a
// table already holds, and one insert at a time inside the caller's transaction.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/legacy_import/text_set.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::platform {
class App;
}

namespace ve::legacy_import {

settings::SettingsError file_system_error(std::string text);

// FileSystem with SQLite's text when the file is missing or cannot be opened.
settings::SettingsRead<sqlite::Connection> open_local_database(const platform::App& app);

// Every text value of the query's one column.
settings::SettingsRead<TextSet> read_key_set(sqlite::Connection& connection, std::string_view query);

// One insert statement run row after row: prepared at the first row, then reset
// and bound again for each next one.
class RowInserter {
 public:
  RowInserter(sqlite::Connection& connection, std::string_view sql) : connection_(connection), sql_(sql) {}

  // Runs the statement with `values` bound by position; true when it added a row.
  sqlite::Result<bool> insert(const std::vector<sqlite::Value>& values);

 private:
  sqlite::Connection& connection_;
  std::string_view sql_;
  std::optional<sqlite::Statement> statement_;
};

}  // namespace ve::legacy_import
