#include "src/sftp/settings.hpp"

#include "src/lib/commands/record_decode.hpp"

namespace ve::sftp {

using commands::assign;
using commands::RecordField;
using nlohmann::json;

commands::Decoded<SFTPConfig> decode_sftp_config(const json& value) {
  static constexpr std::array<RecordField<SFTPConfig>, 4> fields{{
      {"serverHost", [](const json& v, SFTPConfig& r) { return assign(r.serverHost, commands::decode_text(v)); }},
      {"port", [](const json& v, SFTPConfig& r) { return assign(r.port, commands::decode_u16(v)); }},
      {"username", [](const json& v, SFTPConfig& r) { return assign(r.username, commands::decode_text(v)); }},
      {"password", [](const json& v, SFTPConfig& r) { return assign(r.password, commands::decode_text(v)); }},
  }};
  return commands::decode_record(value, "struct SFTPConfig", fields);
}

commands::Decoded<ScriptProDatabaseSettings> decode_scriptpro_settings(const json& value) {
  using Settings = ScriptProDatabaseSettings;
  static constexpr std::array<RecordField<Settings>, 3> fields{{
      {"server", [](const json& v, Settings& r) { return assign(r.server, decode_sftp_config(v)); }},
      {"verboseLogging",
       [](const json& v, Settings& r) { return assign(r.verboseLogging, commands::decode_boolean(v)); }},
      {"folderPath", [](const json& v, Settings& r) { return assign(r.folderPath, commands::decode_text(v)); }},
  }};
  return commands::decode_record(value, "struct ScriptProDatabaseSettings", fields);
}

}  // namespace ve::sftp
