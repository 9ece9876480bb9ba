// The error of every SQL Server command, reported to the page inside the command's
// result envelope.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace ve::db {

struct DbError {
  enum class Kind { Connection, Authentication, Query };
  Kind kind = Kind::Connection;
  std::string message;

  bool operator==(const DbError&) const = default;
};

void to_json(nlohmann::ordered_json& j, const DbError& error);

}  // namespace ve::db
