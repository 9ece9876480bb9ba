/*
 * Builds the URLs that name the local database and takes them apart again to open it. The scheme
 * and the read-only suffix are shared constants, so both directions agree.
 */
#include "src/db/local_database.hpp"

#include "src/platform/desktop/known_folders.hpp"

namespace ve::db {
namespace {

constexpr std::string_view kScheme = "sqlite:";
constexpr std::string_view kReadOnly = "?mode=ro";

}  // namespace

std::string database_url(const std::filesystem::path& data_folder) {
  return std::string(kScheme) + (data_folder / local_database_file).string();
}

std::string get_database_url(const platform::App& app) {
  return database_url(platform::app_data_dir(app.config().identifier));
}

// Expects a URL without the suffix: open_database removes one, and a second would stay in the
// path.
std::string read_only_url(std::string_view url) { return std::string(url) + std::string(kReadOnly); }

sqlite::Result<sqlite::Connection> open_database(std::string_view url) {
  if (!url.starts_with(kScheme))
    return std::unexpected(sqlite::Error{sqlite::kMisuse, "not a local database URL: " + std::string(url)});
  std::string_view path = url.substr(kScheme.size());
  // "sqlite:/d/x.db?mode=ro" has become "/d/x.db?mode=ro" here; the suffix selects read-only
  // access and is cut off, leaving "/d/x.db".
  const bool read_only = path.ends_with(kReadOnly);
  if (read_only) path.remove_suffix(kReadOnly.size());
  // SQLite would open a private temporary database on an empty name.
  if (path.empty()) return std::unexpected(sqlite::Error{sqlite::kMisuse, "the database URL names no file"});
  return sqlite::Connection::open(std::filesystem::path(path),
                                  read_only ? sqlite::Access::ReadOnly : sqlite::Access::ReadWrite);
}

}  // namespace ve::db
