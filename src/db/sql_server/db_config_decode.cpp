/*
 * Fills a DbConfig from the page's JSON by handing decode_record a table that pairs each key with
 * a setter for one member of the config.
 */
#include "src/db/sql_server/db_config_decode.hpp"

#include "src/platform/page_services/record_decode.hpp"

namespace ve::db {
namespace {

using platform::assign;
using platform::decode_text;
using platform::Decoded;

// The array form of the argument has no keys, so its values are matched by this order: host first,
// port second, instance last. It must stay the order in which DbConfig declares its members.
const std::array<platform::RecordField<DbConfig>, 6> kFields = {{
    {"host", [](const nlohmann::json& v, DbConfig& c) { return assign(c.host, decode_text(v)); }},
    {"port", [](const nlohmann::json& v, DbConfig& c) { return assign(c.port, platform::decode_u16(v)); }},
    {"database", [](const nlohmann::json& v, DbConfig& c) { return assign(c.database, decode_text(v)); }},
    {"username", [](const nlohmann::json& v, DbConfig& c) { return assign(c.username, decode_text(v)); }},
    {"password", [](const nlohmann::json& v, DbConfig& c) { return assign(c.password, decode_text(v)); }},
    {"instance", [](const nlohmann::json& v, DbConfig& c) { return assign(c.instance, decode_text(v)); }},
}};

}  // namespace

Decoded<DbConfig> decode_db_config(const nlohmann::json& value) {
  return platform::decode_record(value, "struct DbConfig", kFields);
}

}  // namespace ve::db
