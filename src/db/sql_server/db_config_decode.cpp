#include "src/db/sql_server/db_config_decode.hpp"

#include "src/lib/commands/record_decode.hpp"

namespace ve::db {
namespace {

using commands::assign;
using commands::decode_text;
using commands::Decoded;

const std::array<commands::RecordField<DbConfig>, 6> kFields = {{
    {"host", [](const nlohmann::json& v, DbConfig& c) { return assign(c.host, decode_text(v)); }},
    {"port", [](const nlohmann::json& v, DbConfig& c) { return assign(c.port, commands::decode_u16(v)); }},
    {"database", [](const nlohmann::json& v, DbConfig& c) { return assign(c.database, decode_text(v)); }},
    {"username", [](const nlohmann::json& v, DbConfig& c) { return assign(c.username, decode_text(v)); }},
    {"password", [](const nlohmann::json& v, DbConfig& c) { return assign(c.password, decode_text(v)); }},
    {"instance", [](const nlohmann::json& v, DbConfig& c) { return assign(c.instance, decode_text(v)); }},
}};

}  // namespace

Decoded<DbConfig> decode_db_config(const nlohmann::json& value) {
  return commands::decode_record(value, "struct DbConfig", kFields);
}

}  // namespace ve::db
