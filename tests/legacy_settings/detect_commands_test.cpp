// The two detection commands as the page calls them: each fixture folder is
// written into a temporary roaming folder and the exact answer compared.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "src/legacy_settings/desktop_settings_reader.hpp"
#include "src/legacy_settings/legacy_files.hpp"
#include "src/legacy_settings/tray_settings_reader.hpp"
#include "src/lib/page_calls.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve::legacy_settings {
namespace {

namespace fs = std::filesystem;
using testing::write_text;

// XDG_DATA_HOME points at a temp folder while the object lives.
class Roaming {
 public:
  // HOME is saved although it is not changed here, because a test may overwrite it while the
  // object lives. Both old values are taken before the body sets the new one.
  Roaming() : saved_data_(env("XDG_DATA_HOME")), saved_home_(env("HOME")) {
    setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  // The body runs before the members are destroyed, so the variables have their old values back
  // before the temporary folder goes away.
  ~Roaming() {
    restore("XDG_DATA_HOME", saved_data_);
    restore("HOME", saved_home_);
  }
  const fs::path& path() const { return folder_.path(); }

 private:
  // getenv gives null for an unset variable, which is kept apart from an empty one. The value is
  // copied because a later setenv may invalidate the pointer.
  static std::optional<std::string> env(const char* name) {
    const char* v = getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  // A variable that was not set is removed again; setting it to "" would leave the process in a
  // different state from before.
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  testing::TempFolder folder_;
  std::optional<std::string> saved_data_, saved_home_;
};

// googletest builds a new fixture for each test, so each one starts with an empty roaming folder
// and its own app.
class DetectCommands : public ::testing::Test {
 protected:
  // Sends the command by name through the page's own route and waits for the reply. "no answer"
  // equals none of the expected texts, so a command that does not reply fails the comparison
  // instead of hanging the test.
  std::string call(const std::string& name, const std::string& args = "{}") {
    testing::ReplyLog log;
    lib::route_page_call(*app_.app, name, args, log.reply());
    if (!log.wait_for(1)) return "no answer";
    return log.outcome();
  }
  fs::path desktop_folder() const { return roaming_.path() / "LumoCourierService"; }
  fs::path storage() const { return roaming_.path() / "Quenbrook Overnight Directory Watch" / "storage"; }
  // Makes the folder when it is missing and leaves it as it is otherwise, so a test can call this
  // again to replace the file's content.
  void write_desktop(const std::string& text) {
    fs::create_directories(desktop_folder());
    write_text(desktop_folder() / "settings", text);
  }
  void write_storage(const std::string& name, const std::string& text) {
    fs::create_directories(storage());
    write_text(storage() / name, text);
  }

  // A failed command also resolves: the failure stands in the status of the body, not in a
  // rejected call. The message is pasted unescaped, so it must hold no quote or backslash.
  static std::string error(const std::string& type, const std::string& message) {
    return R"(resolve {"status":"error","error":{"type":")" + type + R"(","message":")" + message + R"("}})";
  }
  // The path is pasted into the JSON as it is, which works as long as the temporary folder's path
  // needs no escaping. `settings` is finished JSON in the order of the written record.
  static std::string found(const fs::path& file, const std::string& settings) {
    return R"(resolve {"status":"success","data":{"found":true,"settings_path":")" + file.string() +
           R"(","settings":)" + settings + "}}";
  }
  // Finding nothing is a success with null for path and settings, unlike a file that is there but
  // cannot be read.
  static constexpr const char* kNotFound =
      R"(resolve {"status":"success","data":{"found":false,"settings_path":null,"settings":null}})";

  // Declared before app_, so the environment already points at the temporary folder when the app
  // is built, and the app is gone before the variables are put back.
  Roaming roaming_;
  testing::FakeApp app_;
};

// Used as input and as part of the expected output, so its keys have to stand in the order in
// which the record is written and none may be unknown.
const std::string kLoc =
    R"({"company":"Acme","address":"1 Main","suite":"","city":"Springfield","zip":"62701","state":"IL",)"
    R"("phone":"555","contact":"Pat","printer":"Zebra","printerOption":"1","printDescription":true,)"
    R"("printSpecial":false,"printFlip":false,"printerType":"thermal","labelSize":"4x6","printerProgLang":"ZPL"})";

// Goes from no folder, to a folder with another file in it, to a small and then a full settings
// file, and back to none.
TEST_F(DetectCommands, DesktopSettingsFoundOrNot) {
  EXPECT_EQ(call("detect_old_settings"), kNotFound);
  // The folder alone is not enough, and neither is settings.json: the file looked for is named
  // "settings", with no ending.
  fs::create_directories(desktop_folder());
  write_text(desktop_folder() / "settings.json", "{}");
  EXPECT_EQ(call("detect_old_settings"), kNotFound);

  write_desktop(R"({"pharmacySoftware":{"default":1},"api":{"url":"https://c.test"},"loc":)" + kLoc + "}");
  // The sections the file leaves out are written as null, so the page gets each key whatever the
  // file holds.
  const std::string minimal = R"({"pharmacySoftware":{"default":1},"db":null,"api":{"url":"https://c.test"},"loc":)" +
                              kLoc +
                              R"(,"liberty":null,"pioneer":null,"customDbMapping":null,"pioneerApiSettings":null,)"
                              R"("priceLevelDefault":null,"nameReq":null,"qr":null})";
  // The path argument has no effect; the answer still names the file in the roaming folder.
  EXPECT_EQ(call("detect_old_settings", R"({"path":"/etc"})"), found(desktop_folder() / "settings", minimal));

  // Mixes what the reader has to accept: sections in another order, line breaks, an unknown
  // section, and records given as arrays. The one-element "api" array becomes {"url":...}.
  write_desktop(
      "{\n  \"qr\": {\"default\": [\"1\",null,null,null,null,null,null,null,null,null,null,null,\"9\"]},\n"
      "  \"extra\": {\"nested\": [1, 2, {\"deep\": null}]},\n"
      "  \"db\": {\"host\": \"srv\", \"port\": \"1433\", \"database\": \"rx\", \"user\": \"sa\"},\n"
      "  \"pharmacySoftware\": {\"default\": 4},\n  \"api\": [\"https://c.test\"],\n  \"loc\": " +
      kLoc + ",\n  \"customDbMapping\": {\"table\": {\"scheme\": \"dbo\", \"table\": \"Customers\"}}\n}\n");
  // Just "table" is given, so the other 21 fields of the mapping come out as null.
  const std::string mapping =
      R"({"table":{"scheme":"dbo","table":"Customers"},"insertTable":null,"primarySearch":null,)"
      R"("secondarySearch":null,"firstNameColumn":null,"lastNameColumn":null,"addressColumn1":null,)"
      R"("addressColumn2":null,"addressColumn3":null,"cityColumn":null,"stateColumn":null,"zipColumn":null,)"
      R"("phoneNumberColumn":null,"areaCodeColumn":null,"emailColumn":null,"companyColumn":null,)"
      R"("instructionsColumn":null,"descriptionsColumn":null,"signatureRequiredColumn":null,)"
      R"("needsRefrigerationColumn":null,"referenceColumn":null,"trackingNumberColumn":null})";
  // The array of 13 elements fills the fields in order: "1" comes first and becomes qrDelimiter,
  // the eleven nulls follow, and "9" comes last and becomes identifier_pos.
  const std::string qr = R"({"default":{"qrDelimiter":"1","first_name_pos":null,"last_name_pos":null,)"
                         R"("full_name_pos":null,"phone_pos":null,"email_pos":null,"addr1_pos":null,)"
                         R"("addr2_pos":null,"city_pos":null,"state_pos":null,"zip_pos":null,"company_pos":null,)"
                         R"("identifier_pos":"9"}})";
  // The sections come out in the record's order, not the file's: qr is first in the input and last
  // here. The db section has gained its empty instance and "extra" is gone.
  EXPECT_EQ(call("detect_old_settings"),
            found(desktop_folder() / "settings",
                  R"({"pharmacySoftware":{"default":4},)"
                  R"("db":{"host":"srv","port":"1433","instance":"","database":"rx","user":"sa"},)"
                  R"("api":{"url":"https://c.test"},"loc":)" +
                      kLoc + R"(,"liberty":null,"pioneer":null,"customDbMapping":)" + mapping +
                      R"(,"pioneerApiSettings":null,"priceLevelDefault":null,"nameReq":null,"qr":)" + qr + "}"));

  // Every call looks again.
  fs::remove(desktop_folder() / "settings");
  // An answer kept from the call before would still say found.
  EXPECT_EQ(call("detect_old_settings"), kNotFound);
}

TEST_F(DetectCommands, DesktopSettingsThatCannotBeReadOrParsed) {
  // A folder takes the file's place. It exists, so the answer is an error from the read and not
  // "not found".
  fs::create_directories(desktop_folder() / "settings");
  EXPECT_EQ(call("detect_old_settings"),
            error("fileSystem", "Cannot read settings file: Is a directory (os error 21)"));
  // The name has to be free again before write_desktop can put a file there.
  fs::remove(desktop_folder() / "settings");

  // Bytes that are not UTF-8 are a fileSystem error, while readable text that does not parse is a
  // parsing error. An empty file fails at column 0, and a byte order mark is not skipped. Sections
  // wrapped in an outer "settings" object are not found: the key is unknown, and the missing field
  // is reported at the last brace, column 47.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\"api\":\"\xFF\"}", error("fileSystem", "Cannot read settings file: stream did not contain valid UTF-8")},
      {"", error("parsing", "Failed to parse settings file: EOF while parsing a value at line 1 column 0")},
      {"\xEF\xBB\xBF{}", error("parsing", "Failed to parse settings file: expected value at line 1 column 1")},
      {"{}", error("parsing", "Failed to parse settings file: missing field `pharmacySoftware` at line 1 column 2")},
      {R"({"settings":{"pharmacySoftware":{"default":1}}})",
       error("parsing", "Failed to parse settings file: missing field `pharmacySoftware` at line 1 column 47")},
      {R"({"pharmacySoftware":{"default":1},"pharmacySoftware":{"default":1}})",
       error("parsing", "Failed to parse settings file: duplicate field `pharmacySoftware` at line 1 column 52")},
  };
  for (const auto& [text, answer] : cases) {
    SCOPED_TRACE(text);
    write_desktop(text);
    EXPECT_EQ(call("detect_old_settings"), answer);
  }
}

// With XDG_DATA_HOME unset the folder would be derived from HOME, and a relative HOME gives none.
// Both commands have to report that as an error, not as "not found". The fixture puts both
// variables back.
TEST_F(DetectCommands, WithoutARoamingFolderBothCommandsFail) {
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "relative/home", 1);
  const std::string answer = error("fileSystem", "Cannot access AppData directory");
  EXPECT_EQ(call("detect_old_settings"), answer);
  EXPECT_EQ(call("detect_old_settings_lumo_tray"), answer);
}

// Only what the metadata says counts; a file the user may not read is an error.
TEST_F(DetectCommands, AFolderThatCannotBeSearchedHidesItsFile) {
  // All three files hold "{}", which would be a parsing error if it were read. Getting not_found
  // therefore shows that the readers did not reach the content.
  write_desktop("{}");
  write_storage("softwareData.json", "{}");
  write_storage("Default.json", "{}");
  // Without search permission on the folder, asking for the metadata of a file in it fails, so the
  // file counts as absent.
  chmod(desktop_folder().c_str(), 0);
  chmod(storage().c_str(), 0);
  // Root is not held back by mode bits, so the readers have to run without those privileges for
  // the chmod to have an effect.
  const auto answers = testing::without_file_privileges(
      [] { return std::pair(read_legacy_settings(roaming_folder()), read_legacy_tray_settings(roaming_folder())); });
  // The folders have to be searchable again, for the chmod of the file below and for the removal
  // of the temporary folder at the end.
  chmod(desktop_folder().c_str(), 0700);
  chmod(storage().c_str(), 0700);
  EXPECT_EQ(answers.first, DesktopSettingsDetection::not_found());
  EXPECT_EQ(answers.second, TraySettingsDetection::not_found());

  // Now the folder can be searched and the file's metadata is visible, but the file itself cannot
  // be opened. It counts as present, so the failed read is an error.
  chmod((desktop_folder() / "settings").c_str(), 0);
  const auto unreadable = testing::without_file_privileges([] { return read_legacy_settings(roaming_folder()); });
  EXPECT_EQ(unreadable,
            std::unexpected(settings::SettingsError{settings::SettingsError::Kind::FileSystem,
                                                    "Cannot read settings file: Permission denied (os error 13)"}));
}

// CompRxCron is a string of digits here and "x" is an unknown key; kDefaultsWritten shows the
// first turned into the number 15 and the second dropped.
const std::string kDefaults = R"({"price":"PL-1","CompRxCron":"15","daysCheck":7,"text":"Same Day","x":1})";
const std::string kDefaultsWritten = R"({"price":"PL-1","CompRxCron":15,"daysCheck":7,"text":"Same Day"})";

TEST_F(DetectCommands, TraySettingsFoundOrNot) {
  EXPECT_EQ(call("detect_old_settings_lumo_tray"), kNotFound);
  // Both softwareData.json and Default.json have to be there. While one is missing the other is
  // not parsed, so even text that is not JSON gives "not found" here.
  write_storage("softwareData.json", "not json");
  EXPECT_EQ(call("detect_old_settings_lumo_tray"), kNotFound);

  // The file's key is softwareTpye and the answer's key is softwareType; a file with the second
  // spelling alone would lack its required field.
  write_storage("softwareData.json", R"({"softwareTpye":"2"})");
  write_storage("Default.json", kDefaults);
  const auto software = storage() / "softwareData.json";
  // Missing strings are written as "" and a missing newLine as false, while the two optional
  // records are null. The path reported is that of softwareData.json, though the defaults come
  // from the other file.
  EXPECT_EQ(call("detect_old_settings_lumo_tray", R"({"ignored":true})"),
            found(software, R"({"softwareType":"2","filePath":"","systemFilePath":"","primeImportFilePath":"",)"
                            R"("primeExportFilePath":"","apiUrl":"","apiToken":"","newLine":false,"defaults":)" +
                                kDefaultsWritten + R"(,"location":null,"printer":null})"));

  // The defaults in this file say "old", but the answer has to show those of Default.json.
  // PrimeImportFilePath begins with a capital in the file and a small letter in the answer.
  // newLine is the string "TRUE" and becomes a boolean, so its case does not matter. In the raw
  // string the doubled backslashes are JSON escapes for single ones.
  write_storage("softwareData.json",
                R"({"softwareTpye":"1","filePath":"C:\\crx\\io","systemFilePath":"C:\\crx\\data",)"
                R"("PrimeImportFilePath":"in","PrimeExportFilePath":"out","apiUrl":"https://c.test","apiToken":"tok",)"
                R"("newLine":"TRUE","defaults":{"price":"old","CompRxCron":1,"daysCheck":1,"text":"old"},)"
                R"("location":null,"unknown":[{}]})");
  // This file supplies the location, although softwareData.json has "location":null. The "fax" key
  // is unknown and is missing from the answer.
  write_storage("LocationData.json", R"({"company":"Acme","address":"1 Main","suite":"2","city":"Springfield",)"
                                     R"("state":"IL","zip":"62701","contact":"Pat","phone":"555","fax":"-"})");
  write_storage("printerData.json", R"({"printerType":"thermal","printSize":"4x6","printer":"Zebra"})");
  const std::string location = R"({"company":"Acme","address":"1 Main","suite":"2","city":"Springfield",)"
                               R"("state":"IL","zip":"62701","contact":"Pat","phone":"555"})";
  // Everything up to the defaults stays the same in the three answers that follow; they differ in
  // location and printer alone.
  const std::string head = R"({"softwareType":"1","filePath":"C:\\crx\\io","systemFilePath":"C:\\crx\\data",)"
                           R"("primeImportFilePath":"in","primeExportFilePath":"out","apiUrl":"https://c.test",)"
                           R"("apiToken":"tok","newLine":true,"defaults":)" +
                           kDefaultsWritten;
  EXPECT_EQ(call("detect_old_settings_lumo_tray"),
            found(software, head + R"(,"location":)" + location +
                                R"(,"printer":{"printerType":"thermal","printSize":"4x6","printer":"Zebra"}})"));

  // The two optional files are null whenever they do not hold their record.
  write_storage("LocationData.json", R"({"company":"Acme"})");
  // One file lacks fields and the other is not UTF-8. For softwareData.json or Default.json either
  // would be an error, but here the record just becomes null and the rest is still answered.
  write_storage("printerData.json", "\xFF");
  EXPECT_EQ(call("detect_old_settings_lumo_tray"), found(software, head + R"(,"location":null,"printer":null})"));
  // Next come a file that is absent and a folder in place of a file. The old LocationData.json has
  // to go first, since a folder cannot be made where a file stands.
  fs::remove(storage() / "printerData.json");
  fs::remove(storage() / "LocationData.json");
  fs::create_directories(storage() / "LocationData.json");
  EXPECT_EQ(call("detect_old_settings_lumo_tray"), found(software, head + R"(,"location":null,"printer":null})"));
}

TEST_F(DetectCommands, TrayFilesThatCannotBeReadOrParsed) {
  const std::string valid = R"({"softwareTpye":"2"})";
  // Each entry holds softwareData.json, Default.json and the answer. When both are broken, as with
  // "{" and "{", the settings file is the one reported. A location inside softwareData.json is
  // checked as a full record, so an empty object fails at its closing brace, column 33. CompRxCron
  // may be an integer or digits in a string, but 1.5 is refused at its last digit, column 29.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"{}", kDefaults,
       error("parsing", "Failed to parse settings file: missing field `softwareTpye` at line 1 column 2")},
      {valid, "{}", error("parsing", "Failed to parse defaults file: missing field `price` at line 1 column 2")},
      {"{\"softwareTpye\":\"\xC3\"}", kDefaults,
       error("fileSystem", "Cannot read settings file: stream did not contain valid UTF-8")},
      {valid, "\xFE", error("fileSystem", "Cannot read defaults file: stream did not contain valid UTF-8")},
      {"{", "{", error("parsing", "Failed to parse settings file: EOF while parsing an object at line 1 column 1")},
      {R"({"softwareTpye":"2","location":{}})", kDefaults,
       error("parsing", "Failed to parse settings file: missing field `company` at line 1 column 33")},
      {R"({"softwareTpye":"2","newLine":"yes"})", kDefaults,
       error("parsing", "Failed to parse settings file: expected 'true' or 'false', got 'yes' at line 1 column 35")},
      {valid, R"({"price":"p","CompRxCron":1.5,"daysCheck":1,"text":"t"})",
       error("parsing", "Failed to parse defaults file: expected integer at line 1 column 29")},
  };
  // Both files are written anew in each round, so no case sees what the one before it left behind.
  for (const auto& [software, defaults, answer] : cases) {
    SCOPED_TRACE(software + " | " + defaults);
    write_storage("softwareData.json", software);
    write_storage("Default.json", defaults);
    EXPECT_EQ(call("detect_old_settings_lumo_tray"), answer);
  }

  // The last case left a valid softwareData.json, so the reading gets past it and the error is
  // about the defaults.
  fs::remove(storage() / "Default.json");
  fs::create_directories(storage() / "Default.json");
  EXPECT_EQ(call("detect_old_settings_lumo_tray"),
            error("fileSystem", "Cannot read defaults file: Is a directory (os error 21)"));
  // Default.json is still a folder at this point. The answer names the settings file, which shows
  // again that it is read first.
  fs::remove(storage() / "softwareData.json");
  fs::create_directories(storage() / "softwareData.json");
  EXPECT_EQ(call("detect_old_settings_lumo_tray"),
            error("fileSystem", "Cannot read settings file: Is a directory (os error 21)"));
}

}  // namespace
}  // namespace ve::legacy_settings
