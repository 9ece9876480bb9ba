/*
 * Turns the page's JSON into the connector's settings structs. Each decoder is a table that pairs
 * a JSON key with a function storing one decoded value, and decode_record applies the table. The
 * settings decoder calls the config decoder for its nested server record, so both commands that
 * take settings and sftp_connect read a server by the same rules.
 */
#include "src/sftp/settings.hpp"

#include "src/platform/page_services/record_decode.hpp"

namespace ve::sftp {

using nlohmann::json;
using platform::assign;
using platform::RecordField;

platform::Decoded<SFTPConfig> decode_sftp_config(const json& value) {
  // The count is written out and must follow the entries: too many do not compile, while too few
  // leave value-initialised entries at the end of the table.
  static constexpr std::array<RecordField<SFTPConfig>, 4> fields{{
      {"serverHost", [](const json& v, SFTPConfig& r) { return assign(r.serverHost, platform::decode_text(v)); }},
      {"port", [](const json& v, SFTPConfig& r) { return assign(r.port, platform::decode_u16(v)); }},
      {"username", [](const json& v, SFTPConfig& r) { return assign(r.username, platform::decode_text(v)); }},
      {"password", [](const json& v, SFTPConfig& r) { return assign(r.password, platform::decode_text(v)); }},
  }};
  return platform::decode_record(value, "struct SFTPConfig", fields);
}

platform::Decoded<ScriptProDatabaseSettings> decode_scriptpro_settings(const json& value) {
  using Settings = ScriptProDatabaseSettings;
  static constexpr std::array<RecordField<Settings>, 3> fields{{
      {"server", [](const json& v, Settings& r) { return assign(r.server, decode_sftp_config(v)); }},
      {"verboseLogging",
       [](const json& v, Settings& r) { return assign(r.verboseLogging, platform::decode_boolean(v)); }},
      {"folderPath", [](const json& v, Settings& r) { return assign(r.folderPath, platform::decode_text(v)); }},
  }};
  return platform::decode_record(value, "struct ScriptProDatabaseSettings", fields);
}

}  // namespace ve::sftp
