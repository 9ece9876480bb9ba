/*
 * Opens the local database, collects the keys a table holds and inserts rows one at a time. The
 * first two turn SQLite's messages into FileSystem errors, while RowInserter hands SQLite's own
 * error to its caller.
 */
#include "src/legacy_import/local_orders.hpp"

#include "src/db/local_database.hpp"

namespace ve::legacy_import {

settings::SettingsError file_system_error(std::string text) {
  return {settings::SettingsError::Kind::FileSystem, std::move(text)};
}

settings::SettingsRead<sqlite::Connection> open_local_database(const platform::App& app) {
  auto connection = db::open_database(db::get_database_url(app));
  if (!connection) return std::unexpected(file_system_error(std::move(connection.error().message)));
  return std::move(*connection);
}

settings::SettingsRead<TextSet> read_key_set(sqlite::Connection& connection, std::string_view query) {
  auto statement = connection.prepare(query);
  if (!statement) return std::unexpected(file_system_error(std::move(statement.error().message)));
  TextSet keys;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(file_system_error(std::move(row.error().message)));
    if (!*row) return keys;
    // NULL, numbers and blobs are passed over; only text values become keys.
    if (auto value = statement->column(0); auto* text = std::get_if<std::string>(&value)) keys.insert(std::move(*text));
  }
}

sqlite::Result<bool> RowInserter::insert(const std::vector<sqlite::Value>& values) {
  // Preparing waits for the first row, so a faulty statement shows as that insert's error and a
  // run without rows prepares nothing.
  if (!statement_) {
    auto prepared = connection_.prepare(sql_);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    statement_ = std::move(*prepared);
  }
  auto& statement = *statement_;
  // SQLite refuses to bind to a statement that has been stepped and not reset.
  statement.reset();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers its parameters from 1, so values[0] goes to parameter 1.
    if (auto bound = statement.bind(static_cast<int>(i + 1), values[i]); !bound)
      return std::unexpected(std::move(bound.error()));
  }
  // A step that succeeds may still add nothing, when the statement's own WHERE test finds the key
  // present. Only a higher change count proves a new row.
  const auto before = connection_.total_changes();
  if (auto done = statement.step(); !done) return std::unexpected(std::move(done.error()));
  return connection_.total_changes() > before;
}

}  // namespace ve::legacy_import
