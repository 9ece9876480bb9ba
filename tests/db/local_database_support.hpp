// A local order database made by the real migrations in a temporary folder.
#pragma once
#include <stdexcept>
#include <string>

#include "src/db/local_database.hpp"
#include "src/db/local_migrations.hpp"
#include "src/sqlite/migrations.hpp"
#include "tests/support/files.hpp"

namespace ve::testing {

// The default constructor puts the database in folder_; the other uses the caller's folder, and
// folder_ then exists but stays unused.
class MigratedDatabase {
 public:
  MigratedDatabase() { create(folder_.path()); }
  explicit MigratedDatabase(const std::filesystem::path& data_folder) { create(data_folder); }

  std::string url() const { return db::database_url(data_folder_); }

  // Goes through db::open_database, as the application code does, and turns an error into an
  // exception so that tests need no check of their own.
  sqlite::Connection open() const {
    auto c = db::open_database(url());
    if (!c) throw std::runtime_error(c.error().message);
    return std::move(*c);
  }

 private:
  // The folder must come first, since SQLite does not create parent directories. Write-ahead
  // logging is stored in the file, so later connections find it already on.
  void create(const std::filesystem::path& data_folder) {
    data_folder_ = data_folder;
    std::filesystem::create_directories(data_folder_);
    auto created = sqlite::Connection::open(data_folder_ / db::local_database_file, sqlite::Access::ReadWriteCreate);
    if (!created) throw std::runtime_error(created.error().message);
    if (auto migrated = sqlite::migrate(*created, db::local_database_migrations()); !migrated)
      throw std::runtime_error(migrated.error());
    // As the app keeps it.
    if (auto wal = created->use_write_ahead_log(); !wal) throw std::runtime_error(wal.error().message);
  }

  TempFolder folder_;
  std::filesystem::path data_folder_;
};

}  // namespace ve::testing
