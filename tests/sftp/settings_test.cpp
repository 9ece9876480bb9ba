/*
 * Checks how JSON becomes SFTP settings, given as an object or as an array, and the exact reason
 * reported when it does not. Each case pairs a JSON text with one expected line. The shown
 * overloads turn a decoded value into its fields and a failure into its reason, so a single string
 * comparison covers both outcomes.
 */
#include "src/sftp/settings.hpp"

#include <gtest/gtest.h>

namespace ve::sftp {
namespace {

struct Case {
  std::string json;
  std::string outcome;  // "host:port user password …" or the reader's reason
};

// Empty fields still leave their separators, so port 0 with an empty user and password shows as
// "h:0" followed by two spaces.
std::string shown(const platform::Decoded<SFTPConfig>& c) {
  if (!c) return c.error();
  return c->serverHost + ":" + std::to_string(c->port) + " " + c->username + " " + c->password;
}

std::string shown(const platform::Decoded<ScriptProDatabaseSettings>& s) {
  if (!s) return s.error();
  // Wrapping the nested config in a Decoded reuses the overload above, so the server part reads
  // the same in both tests.
  return shown(platform::Decoded<SFTPConfig>(s->server)) + (s->verboseLogging ? " verbose " : " quiet ") +
         s->folderPath;
}

TEST(SftpSettings, ConfigIsReadStrictlyFromEitherForm) {
  // Whole numbers written as floats are refused too: 2.2e1 is parsed as a float and reported as
  // `22.0`. A wrong type is reported before anything missing, so {"port":"x"} complains about the
  // port and ["h","22"] about its second element, not its length.
  const std::vector<Case> cases = {
      {R"({"serverHost":"h","port":22,"username":"u","password":"p","other":1})", "h:22 u p"},
      {R"(["h",2222,"u","p"])", "h:2222 u p"},
      {R"({"serverHost":"h","port":0,"username":"","password":""})", "h:0  "},
      {R"({"serverHost":"h","port":"22","username":"u","password":"p"})", R"(invalid type: string "22", expected u16)"},
      {R"({"serverHost":"h","port":22.5,"username":"u","password":"p"})",
       "invalid type: floating point `22.5`, expected u16"},
      {R"({"serverHost":"h","port":2.2e1,"username":"u","password":"p"})",
       "invalid type: floating point `22.0`, expected u16"},
      {R"({"serverHost":"h","port":70000,"username":"u","password":"p"})",
       "invalid value: integer `70000`, expected u16"},
      {R"({"serverHost":"h","port":-1,"username":"u","password":"p"})", "invalid value: integer `-1`, expected u16"},
      {R"({"serverHost":"h","port":22,"username":null,"password":"p"})", "invalid type: null, expected a string"},
      {R"({"serverHost":"h","port":22})", "missing field `username`"},
      {R"({"port":"x"})", R"(invalid type: string "x", expected u16)"},
      {R"(["h",22,"u"])", "invalid length 3, expected struct SFTPConfig with 4 elements"},
      {R"(["h",22,"u","p","extra"])", "invalid length 5, expected fewer elements in array"},
      {R"(["h","22"])", R"(invalid type: string "22", expected u16)"},
      {R"("h:22")", R"(invalid type: string "h:22", expected struct SFTPConfig)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Invalid JSON would throw in parse, before the reader is reached, so the texts must be
    // well-formed even where the settings are not.
    EXPECT_EQ(shown(decode_sftp_config(nlohmann::json::parse(c.json))), c.outcome);
  }
}

TEST(SftpSettings, ScriptProSettingsCarryTheServerInEitherForm) {
  const std::string server = R"({"serverHost":"h","port":22,"username":"u","password":"p"})";
  // The flag takes only true or false, neither "true" nor 1. As with the server alone, a
  // folderPath of the wrong type wins over the absent fields, while a fault inside the nested
  // server comes out as the plain reason, without a path to it.
  const std::vector<Case> cases = {
      {R"({"server":)" + server + R"(,"verboseLogging":true,"folderPath":"/upload/"})", "h:22 u p verbose /upload/"},
      {R"([["h",22,"u","p"],false,""])", "h:22 u p quiet "},
      {R"({"server":)" + server + R"(,"verboseLogging":"true","folderPath":"/"})",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"server":)" + server + R"(,"verboseLogging":1,"folderPath":"/"})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"server":{"serverHost":"h"},"verboseLogging":true,"folderPath":"/"})", "missing field `port`"},
      {R"({"server":)" + server + "}", "missing field `verboseLogging`"},
      {R"({"folderPath":7})", "invalid type: integer `7`, expected a string"},
      {R"([["h",22,"u","p"],true])", "invalid length 2, expected struct ScriptProDatabaseSettings with 3 elements"},
      {"null", "invalid type: null, expected struct ScriptProDatabaseSettings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(shown(decode_scriptpro_settings(nlohmann::json::parse(c.json))), c.outcome);
  }
}

}  // namespace
}  // namespace ve::sftp
