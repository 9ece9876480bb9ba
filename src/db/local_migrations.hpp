// The schema of the local order database: tables shipments, prime and computer.
#pragma once
#include <span>

#include "src/sqlite/migrations.hpp"

namespace ve::db {

// Versions 1 to 5 in order. Their texts are frozen: databases record their
// checksums, so a change belongs in a new version.
std::span<const Migration> local_database_migrations();

}  // namespace ve::db
