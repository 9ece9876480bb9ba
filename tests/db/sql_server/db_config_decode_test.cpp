/*
 * Decodes connection settings from JSON texts and compares either the resulting fields or the
 * exact error message. The settings may come as an object with named fields or as an array of six
 * values in the order host, port, database, user name, password, instance.
 */
#include "src/db/sql_server/db_config_decode.hpp"

#include <gtest/gtest.h>

namespace ve::db {
namespace {

std::string outcome(const std::string& json) {
  auto decoded = decode_db_config(nlohmann::json::parse(json));
  if (!decoded) return decoded.error();
  const auto& c = *decoded;
  // The brackets make an empty instance visible, as `[]`.
  return "ok " + c.host + ":" + std::to_string(c.port) + " " + c.database + " " + c.username + " " + c.password + " [" +
         c.instance + "]";
}

TEST(DbConfigDecode, AcceptsTheObjectAndTheSixElementArrayOnly) {
  // Stops right after `"instance":`, so each case that uses it adds the value and the closing
  // brace.
  const std::string full =
      R"("host":".","port":1433,"database":"pharmacy","username":"sa","password":"pw","instance":)";
  struct Case {
    std::string json;
    std::string outcome;
  };
  // Port 0 and 65535 are the accepted ends. 65536 and -1 are integers out of range and give
  // "invalid value", while 1433.5 gives "invalid type". So does 1.4e3: it equals 1400, but its
  // notation makes it a floating point number. An object with only a port lacks five fields and
  // reports `host`, the first of them.
  for (const auto& c : std::vector<Case>{
           {"{" + full + R"("SQLEXPRESS"})", "ok .:1433 pharmacy sa pw [SQLEXPRESS]"},
           {"{" + full + R"("","encrypt":true})", "ok .:1433 pharmacy sa pw []"},  // extra keys ignored
           {R"(["db.local",0,"d","u","p",""])", "ok db.local:0 d u p []"},
           {R"(["db.local",65535,"d","u","p","i"])", "ok db.local:65535 d u p [i]"},
           // instance is required, although the page's form treats it as optional
           {R"({"host":".","port":1433,"database":"d","username":"u","password":"p"})", "missing field `instance`"},
           {R"({"port":1433})", "missing field `host`"},
           {"{" + full + R"(null})", "invalid type: null, expected a string"},
           {R"({"host":".","port":"1433","database":"d","username":"u","password":"p","instance":""})",
            "invalid type: string \"1433\", expected u16"},
           {R"(["h",65536,"d","u","p",""])", "invalid value: integer `65536`, expected u16"},
           {R"(["h",-1,"d","u","p",""])", "invalid value: integer `-1`, expected u16"},
           {R"(["h",1433.5,"d","u","p",""])", "invalid type: floating point `1433.5`, expected u16"},
           {R"(["h",1.4e3,"d","u","p",""])", "invalid type: floating point `1400.0`, expected u16"},
           {R"(["h",1433,"d","u","p"])", "invalid length 5, expected struct DbConfig with 6 elements"},
           {R"(["h",1433,"d","u","p","",""])", "invalid length 7, expected fewer elements in array"},
           {R"("h:1433")", "invalid type: string \"h:1433\", expected struct DbConfig"},
       }) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(outcome(c.json), c.outcome);
  }
}

}  // namespace
}  // namespace ve::db
