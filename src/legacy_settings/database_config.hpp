// The predecessor's connection to the pharmacy system's data: a SQL Server database
// or a folder on an SFTP server. The file carries no marker of the kind: the value
// is read whole, then tried as SQL Server first and as the folder second. It is
// written back as the bare object of the shape that matched.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_settings {

struct SqlConnection {
  std::string host, port;
  std::string instance;  // the empty text when the file has none
  std::string database, user;
  bool operator==(const SqlConnection&) const = default;
};

struct FolderConnection {
  std::string server, port, user, folder;
  bool verbose_logging = false;
  bool operator==(const FolderConnection&) const = default;
};

using DatabaseConfig = std::variant<SqlConnection, FolderConnection>;

// The value of "db" of the settings file (a member of its top-level record). A
// value that fits neither shape fails with "data did not match any variant of
// untagged enum DatabaseConfig", placed behind the value.
json::Read<DatabaseConfig> deserialize_database_config(json::Reader& reader);

json::Read<> read_into(json::Reader& reader, DatabaseConfig& value);

void to_json(nlohmann::ordered_json& j, const DatabaseConfig& value);

}  // namespace ve::legacy_settings
