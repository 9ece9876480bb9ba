// Schema migrations of a SQLite file and the runner that applies them. The runner
// keeps its own bookkeeping table in the same file, one row per applied version,
// so each migration runs once; a recorded text that no longer matches, or a
// version this program does not know, stops the database from being used.
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/sqlite/sqlite.hpp"

namespace ve::sqlite {

// Forward only: there is no way back from a migration.
struct Migration {
  std::int64_t version;
  std::string_view description;
  std::string_view sql;  // exact bytes; its checksum is recorded
};

inline constexpr std::string_view migrations_table = "_migrations";

// Lower-case hex SHA-256 of the SQL bytes, as recorded.
std::string migration_checksum(std::string_view sql);

// Checks the recorded migrations against `migrations`, then applies, in version
// order, each one not recorded, inside one transaction with its record. Returns
// the versions applied now; on failure the database keeps those applied before.
std::expected<std::vector<std::int64_t>, std::string> migrate(sqlite::Connection& db,
                                                              std::span<const Migration> migrations);

}  // namespace ve::sqlite
