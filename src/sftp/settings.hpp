// The ScriptPro connector settings that the page passes to the SFTP commands.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "src/platform/page_services/json_decode.hpp"

namespace ve::sftp {

struct SFTPConfig {
  std::string serverHost;  // host name or address literal, no port suffix
  std::uint16_t port = 0;
  std::string username;
  std::string password;  // sent only inside the SSH password authentication
};

struct ScriptProDatabaseSettings {
  SFTPConfig server;
  bool verboseLogging = false;  // the commands' informational lines
  std::string folderPath;       // remote folder for status files, as given
};

// Object or array form, strictly typed.
platform::Decoded<SFTPConfig> decode_sftp_config(const nlohmann::json& value);
platform::Decoded<ScriptProDatabaseSettings> decode_scriptpro_settings(const nlohmann::json& value);

}  // namespace ve::sftp
