// SQL Server connection settings kept by connection id for the page's database adapters.
#pragma once
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace ve::db {

// The page's settings of one SQL Server, password included; kept in memory only.
struct DbConfig {
  std::string host;
  std::uint16_t port = 0;
  std::string database;
  std::string username;
  std::string password;
  std::string instance;  // carried and stored, never used to connect

  bool operator==(const DbConfig&) const = default;
};

// Many readers or one writer; held only to look up or insert, never across I/O.
struct DbInstances {
  static constexpr std::string_view kArgName = "dbInstances";
  std::shared_mutex lock;
  std::map<std::string, DbConfig> connections;
};

}  // namespace ve::db
