// The page's DbConfig argument: an object with the six keys, or an array of the six
// values in declaration order. Failures read like "missing field `instance`".
#pragma once
#include <nlohmann/json.hpp>

#include "src/db/sql_server/db_instances.hpp"
#include "src/platform/page_services/json_decode.hpp"

namespace ve::db {

platform::Decoded<DbConfig> decode_db_config(const nlohmann::json& value);

}  // namespace ve::db
