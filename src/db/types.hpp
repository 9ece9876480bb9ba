// SQL Server connection settings kept by connection id for the page's database adapters.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>

namespace ve::db {

struct DbConfig {
  std::string host;
  std::optional<std::uint32_t> port;
  std::string database;
  std::string username;
  std::string password;
  std::optional<std::string> instance;
};

// Many readers or one writer; held only to look up or insert, never across I/O.
struct DbInstances {
  std::shared_mutex lock;
  std::map<std::string, DbConfig> connections;
};

}  // namespace ve::db
