// The page's SQL service "sql" over local SQLite files. A database is named by
// "sqlite:" and a file name inside the application's data folder. At start the
// service opens every database the configuration preloads, creating folder and
// file when missing, and applies the migrations attached to it; a failure stops
// the start. Page commands (each answered from the task runtime):
//   load {db}                   → db
//   select {db, query, values}  → [{column: value, ...}, ...]
//   execute {db, query, values} → {rowsAffected, lastInsertId}
//   close {db?}                 → true; without db, every loaded database
// Failures reject with a plain text. Binding and row rules: src/sqlite/json_statements.hpp.
#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "src/platform/shell.hpp"
#include "src/sqlite/migrations.hpp"

namespace ve::platform {

// Migrations by connection string, applied whenever the service opens that database.
using AttachedMigrations = std::map<std::string, std::span<const sqlite::Migration>, std::less<>>;

std::unique_ptr<PageService> make_sql_service(AttachedMigrations migrations);

// The file a connection string names inside `folder`. A page must not reach
// other files, so absolute names and ".." are refused.
std::expected<std::filesystem::path, std::string> resolve_database(std::string_view db,
                                                                   const std::filesystem::path& folder);

}  // namespace ve::platform
