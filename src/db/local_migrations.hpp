// The schema of the local order database: tables shipments, prime, computer,
// courier_attempts and prime_exports.
#pragma once
#include <span>

#include "src/sqlite/migrations.hpp"

namespace ve::db {

// Versions 1 to 7 in order. Their texts are frozen: databases record their
// checksums, so a change belongs in a new version.
std::span<const sqlite::Migration> local_database_migrations();

}  // namespace ve::db
