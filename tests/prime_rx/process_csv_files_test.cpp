// The page's import command on a profile in a temporary folder.
#include "src/prime_rx/process_csv_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/desktop/known_folders.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// The file has the state before the city and the prescriptions before the phone, while the answer
// puts city and phone first, so fields are matched by meaning, not by position. The fifth field is
// empty on purpose.
const std::string kRow = "7,Ann,Lee,9 Elm,,IL,Chicago,60601,RX1,1,555,n\n";

// Calls the command as the page would, with JSON arguments. The database is left to each test,
// because one of them needs it to be absent.
class ProcessCsvFiles : public ::testing::Test {
 protected:
  fs::path import_file() const { return import_dir_.path() / "import.csv"; }

  // A complete set of arguments that is accepted; tests change one thing in a copy, so a refusal
  // can be traced to that change.
  json args(std::string file_path) const {
    return {{"filePath", file_path},
            {"locationData",
             {{"company", "Acme"},
              {"address1", "1 Main"},
              {"suite", ""},
              {"city", "Springfield"},
              {"state", "IL"},
              {"zipCode", "62701"},
              {"contact", "Pat"},
              {"phoneNumber", "555-0100"}}},
            {"defaultData", {{"defaultPriceLevelId", "PL-3"}, {"defaultPriceLevelString", "Same Day"}}},
            {"addNewLine", true},
            {"verboseLogging", false}};
  }
  json args() const { return args(import_file().string()); }

  commands::CommandResult call(const json& a) {
    return process_csv_files(commands::ArgReader("process_csv_files", a, fake_.app));
  }

  // Members are constructed in this order and destroyed in reverse, so the data folder is
  // redirected before the app exists and until after it is gone.
  testing::SettingsHome home_;  // XDG_DATA_HOME for the data folder
  testing::FakeApp fake_{{testing::FakeApp::managed(std::make_shared<ImportRefusal>())}};
  testing::TempFolder import_dir_;
};

TEST_F(ProcessCsvFiles, AnswersTheInsertedRowsInFieldOrder) {
  // Built in the folder derived from the app's own identifier, which is where the command looks
  // for it.
  testing::MigratedDatabase database(platform::app_data_dir(fake_.config.identifier));
  testing::write_text(import_file(), std::string(import_header_line) + "\n" + kRow);
  auto answer = call(args());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(), R"([{"OrderID":"7","FirstName":"Ann","LastName":"Lee","Add1":"9 Elm","Add2":"",)"
                            R"("City":"Chicago","State":"IL","ZipCode":"60601","PhoneNum":"555","RxList":"RX1",)"
                            R"("RxCount":"1","Notes":"n"}])");
  // Imported rows are taken out of the file and the header stays.
  EXPECT_EQ(testing::read_text(import_file()), std::string(import_header_line) + "\n");

  // Known now: nothing more. The page's "\" join and any case of the name work too.
  testing::write_text(import_file(), std::string(import_header_line) + "\n" + kRow);
  // The same order again gives an empty answer, since its id is already in the database.
  auto again = call(args(import_dir_.path().string() + "\\Import.CSV"));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->dump(), "[]");
  // A file that is not there is an empty import, not an error.
  auto missing = call(args((import_dir_.path() / "none" / "import.csv").string()));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(missing->dump(), "[]");
}

TEST_F(ProcessCsvFiles, AcceptsRecordsAsArrays) {
  testing::MigratedDatabase database(platform::app_data_dir(fake_.config.identifier));
  testing::write_text(import_file(), std::string(import_header_line) + "\n" + kRow);
  json a = args();
  // An array carries no names, so the values must stand in the order of the record's fields.
  a["locationData"] = {"Acme", "1 Main", "", "Springfield", "IL", "62701", "Pat", "555-0100"};
  a["defaultData"] = {"PL-3", "Same Day"};
  a["locationData"].push_back(nullptr);  // one too many
  // Too many elements are refused even when the extra one is null; taking out index 8 makes the
  // record valid again.
  EXPECT_EQ(call(a).error(),
            "invalid args `locationData` for command `process_csv_files`: "
            "invalid length 9, expected fewer elements in array");
  a["locationData"].erase(8);
  auto answer = call(a);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->size(), 1u);
}

TEST_F(ProcessCsvFiles, BadArgumentsAreRefusedBeforeAnythingIsRead) {
  testing::MigratedDatabase database(platform::app_data_dir(fake_.config.identifier));
  const std::string before = std::string(import_header_line) + "\n" + kRow;
  testing::write_text(import_file(), before);
  struct Case {
    std::string name;
    std::function<void(json&)> change;
    std::string error;
  };
  // A field may be empty but not absent or null: suite is "" in the accepted arguments, yet
  // leaving it out is an error. A missing field of a record and a missing argument of the command
  // are reported in different words.
  const Case cases[] = {
      {"suite missing", [](json& a) { a["locationData"].erase("suite"); },
       "invalid args `locationData` for command `process_csv_files`: missing field `suite`"},
      {"suite null", [](json& a) { a["locationData"]["suite"] = nullptr; },
       "invalid args `locationData` for command `process_csv_files`: invalid type: null, expected a string"},
      {"short array", [](json& a) { a["defaultData"] = {"PL-3"}; },
       "invalid args `defaultData` for command `process_csv_files`: invalid length 1, expected struct DefaultData with "
       "2 elements"},
      {"numeric price level", [](json& a) { a["defaultData"]["defaultPriceLevelId"] = 3; },
       "invalid args `defaultData` for command `process_csv_files`: invalid type: integer `3`, expected a string"},
      {"flag as text", [](json& a) { a["addNewLine"] = "true"; },
       "invalid args `addNewLine` for command `process_csv_files`: invalid type: string \"true\", expected a boolean"},
      {"no verbose flag", [](json& a) { a.erase("verboseLogging"); },
       "invalid args `verboseLogging` for command `process_csv_files`: command process_csv_files missing required key "
       "verboseLogging"},
      {"another file", [this](json& a) { a["filePath"] = (import_dir_.path() / "orders.csv").string(); },
       "process_csv_files reads only the full path of a file named import.csv, not: " +
           (import_dir_.path() / "orders.csv").string()},
      {"a relative path", [](json& a) { a["filePath"] = "import.csv"; },
       "process_csv_files reads only the full path of a file named import.csv, not: import.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json a = args();
    c.change(a);
    auto answer = call(a);
    ASSERT_FALSE(answer);
    // Errors reach the page as JSON, so the expected text is wrapped into a JSON string before
    // comparing.
    EXPECT_EQ(answer.error(), ordered_json(c.error));
  }
  // Checked once after all the cases: an accepted call would have taken the row out, so an
  // unchanged file shows that none of them got as far as importing.
  EXPECT_EQ(testing::read_text(import_file()), before);
}

TEST_F(ProcessCsvFiles, WithoutTheDatabaseTheCallIsRefused) {
  const std::string before = std::string(import_header_line) + "\n" + kRow;
  testing::write_text(import_file(), before);
  auto answer = call(args());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "unable to open database file");
  // The row must survive: it is stored nowhere else yet, so the file may give it up only once the
  // database has it.
  EXPECT_EQ(testing::read_text(import_file()), before);
}

TEST_F(ProcessCsvFiles, TheExtraKeyOfARecordIsIgnored) {
  testing::MigratedDatabase database(platform::app_data_dir(fake_.config.identifier));
  testing::write_text(import_file(), std::string(import_header_line) + "\n" + kRow);
  json a = args();
  // A key the record does not know is skipped, unlike a surplus element in the array form, which
  // is refused.
  a["locationData"]["country"] = "USA";
  auto answer = call(a);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->size(), 1u);
}

}  // namespace
}  // namespace ve::prime_rx
