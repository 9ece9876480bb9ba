/*
 * Runs the ten settings readers against settings files written into a temporary profile and checks
 * what each returns for broken, incomplete and complete files. Each result is reduced to one line
 * of text, so a whole set of readers can be compared with a list of strings in a fixed order. The
 * fixture redirects the data folder and needs a private session bus before a test body runs. A
 * last test, outside the fixture, checks the UTF-8 file reading on its own.
 */
#include "src/settings/settings_readers.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "src/settings/settings_file.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/settings/settings_home.hpp"

namespace ve::settings {
namespace {

namespace fs = std::filesystem;
using testing::front_end_settings;

// A reader's result in one line: the error's debug form, or the value's gist.
template <class T>
std::string gist(const SettingsRead<T>& read, const std::function<std::string(const T&)>& value) {
  // The callback runs only when there is a value, so it may use its argument freely; an error goes
  // through the debug form instead.
  return read ? value(*read) : debug_settings_error(read.error());
}

// The eight readers that need no secret, run once each on the same file.
std::vector<std::string> readers_without_secret(const platform::App& app) {
  // The order of this list is a contract: the expected lists below match outcomes by position, so
  // a reader that is added or moved here changes the rows of every test that compares them.
  return {
      gist<bool>(read_verbose_logging(app), [](bool v) { return fmt::format("{}", v); }),
      gist<std::string>(read_pharmacy_type(app), [](const std::string& v) { return "type " + v; }),
      gist<StoredLocation>(read_location_data(app), [](const StoredLocation& v) { return "location " + v.company; }),
      gist<PrimeRXSettings>(read_prime_rx_settings(app),
                            [](const PrimeRXSettings& v) { return "prime " + v.settings.primeImportPath; }),
      gist<ComputerRXSettings>(
          read_computer_rx_settings(app),
          [](const ComputerRXSettings& v) { return "computer " + v.settings.computerImportExportPath; }),
      gist<StoredLocationDefaults>(read_default_data(app),
                                   [](const StoredLocationDefaults& v) {
                                     // Shows a text and a number from the same record, so the
                                     // complete ComputerRX file gives "defaults PL-3 14".
                                     return fmt::format("defaults {} {}", v.defaultPriceLevelId, v.deliveryHistory);
                                   }),
      gist<float>(read_prime_rx_refresh_rate(app), [](float v) { return fmt::format("{}", v); }),
      gist<float>(read_computer_rx_refresh_rate(app), [](float v) { return fmt::format("{}", v); }),
  };
}

// All ten: the two with a secret last.
std::vector<std::string> all_readers(const platform::App& app) {
  // The first eight places stay as they are; courier becomes the ninth outcome and pioneer the
  // tenth.
  auto outcomes = readers_without_secret(app);
  outcomes.push_back(gist<CourierSettings>(read_courier_settings(app),
                                           [](const CourierSettings& v) { return "courier " + v.api_url; }));
  outcomes.push_back(gist<PioneerApiConfig>(read_pioneer_api_settings(app),
                                            [](const PioneerApiConfig& v) { return "pioneer " + v.api_url; }));
  return outcomes;
}

// The count must equal the size of the all_readers list, or the vectors differ in length and every
// comparison that uses it fails.
std::vector<std::string> ten_times(const std::string& outcome) { return std::vector<std::string>(10, outcome); }

// A profile of its own per test, on a private bus without a Secret Service: a
// reader that reached for a secret where it must not would show as KeyringAccess,
// and nothing here touches the keyring of whoever runs the tests.
class SettingsReaders : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no reader is called unless the
  // private bus is there.
  void SetUp() override {
    auto bus = testing::PrivateSessionBus::shared();
    ASSERT_TRUE(bus) << bus.error();
  }
  // Built anew for each test, before SetUp. Its constructor points XDG_DATA_HOME at the temporary
  // folder and its destructor puts the earlier value back, or unsets it if there was none.
  testing::SettingsHome home_;
};

TEST_F(SettingsReaders, FileFaultsComeFirstInEveryReader) {
  // Checked first because the rest of the fixture writes to this path; if the readers looked
  // elsewhere, the later results would say nothing about the files written here.
  EXPECT_EQ(settings_file_path(home_.app()), home_.folder() / "settings.json");

  // The fixture creates the folder but no settings.json, so this is the outcome for a missing
  // file.
  EXPECT_EQ(all_readers(home_.app()), ten_times(R"~(FileSystem("No such file or directory (os error 2)"))~"));
  EXPECT_EQ(display_settings_error(read_pharmacy_type(home_.app()).error()),
            "File system error: No such file or directory (os error 2)");

  // A directory in the file's place gives a different system error from a missing file. It has to
  // be removed again before the next write can create a regular file there.
  fs::create_directory(home_.file());
  EXPECT_EQ(all_readers(home_.app()), ten_times(R"~(FileSystem("Is a directory (os error 21)"))~"));
  fs::remove(home_.file());

  // The overlong bytes C0 AE sit in previousVersion, outside the settings object, yet every reader
  // fails: the text is checked as a whole before it is parsed. The literal is split because \xAE
  // followed directly by 6 would be read as one longer hex escape.
  home_.write(
      "{\"settings\":null,\"previousVersion\":\"1.0\xC0\xAE"
      "6\"}");
  EXPECT_EQ(all_readers(home_.app()), ten_times(R"(FileSystem("stream did not contain valid UTF-8"))"));

  // The mark is valid UTF-8, so the file passes the read step and fails in the parser, at its
  // first column.
  home_.write("\xEF\xBB\xBF{\"settings\":null}");
  EXPECT_EQ(all_readers(home_.app()), ten_times(R"(Parsing("expected value at line 1 column 1"))"));

  // Half a file, as a save in progress might leave it.
  home_.write(front_end_settings("PrimeRX").dump(2).substr(0, 200));
  // Only the start of the message is compared, since the rest depends on where the cut at 200
  // bytes falls.
  for (const auto& outcome : all_readers(home_.app())) EXPECT_TRUE(outcome.starts_with("Parsing(\"EOF while parsing"));
}

TEST_F(SettingsReaders, EachReaderHasItsOwnOutcomeForAFileWithoutSettings) {
  // In the order of all_readers. The verbose reader treats absent settings as false, three readers
  // report a Parsing error with a text of their own, and the others give NotConfigured.
  const std::vector<std::string> expected = {
      "false",
      R"(Parsing("Settings not configured"))",
      R"(Parsing("Courier Not Configured"))",
      "NotConfigured",
      "NotConfigured",
      "NotConfigured",
      "NotConfigured",
      "NotConfigured",
      "NotConfigured",  // courier, before any secret is read
      R"(Parsing("Pioneer settings not configured"))",
  };
  // An absent key and an explicit null must lead to the same outcomes.
  for (const std::string text : {"{}", "{\"settings\":null}\n", R"({"previousVersion":"1.0.6"})"}) {
    SCOPED_TRACE(text);
    home_.write(text);
    EXPECT_EQ(all_readers(home_.app()), expected);
  }
}

// Against a complete file for each selection; the readers with a secret check none.
TEST_F(SettingsReaders, SystemChecksCompareTheSelectionExactly) {
  struct Row {
    std::string selection;
    std::vector<std::string> outcomes;
  };
  // Outcomes follow the order of readers_without_secret. The fourth depends on PrimeRX, the fifth
  // and sixth on ComputerRX; a change of case or a trailing space matches neither. The refresh
  // rates stay 0.5 for every selection, so those two readers don't check it.
  for (const auto& r : std::vector<Row>{
           {"PrimeRX",
            {"true", "type PrimeRX", "location Acme Pharmacy", "prime /srv/prime/in", "NotConfigured", "NotConfigured",
             "0.5", "0.5"}},
           {"ComputerRX",
            {"true", "type ComputerRX", "location Acme Pharmacy", "NotConfigured", "computer /srv/crx/io",
             "defaults PL-3 14", "0.5", "0.5"}},
           {"primerx",
            {"true", "type primerx", "location Acme Pharmacy", "NotConfigured", "NotConfigured", "NotConfigured", "0.5",
             "0.5"}},
           {"PrimeRX ",
            {"true", "type PrimeRX ", "location Acme Pharmacy", "NotConfigured", "NotConfigured", "NotConfigured",
             "0.5", "0.5"}},
           {"PioneerApi",
            {"true", "type PioneerApi", "location Acme Pharmacy", "NotConfigured", "NotConfigured", "NotConfigured",
             "0.5", "0.5"}},
       }) {
    SCOPED_TRACE(r.selection);
    home_.write_json(front_end_settings(r.selection));
    EXPECT_EQ(readers_without_secret(home_.app()), r.outcomes);
  }
}

TEST_F(SettingsReaders, ResultsCarryTheStoredValues) {
  auto file = front_end_settings("ComputerRX");
  home_.write_json(file);
  const StoredLocation location{"Acme Pharmacy", "1 Main St", "", "Springfield", "IL", "62701", "Pat Doe", "555-0100"};
  const StoredLocationDefaults defaults{"PL-3", "Same Day", 14, 0.5f};

  EXPECT_EQ(read_location_data(home_.app()), location);
  EXPECT_EQ(read_default_data(home_.app()), defaults);
  // The flag comes last here but before the defaults in PrimeRXSettings below; the positional
  // initializers must follow each struct's own order.
  EXPECT_EQ(read_computer_rx_settings(home_.app()),
            (ComputerRXSettings{{"/srv/crx/io", "/srv/crx/data", defaults, true}, location}));

  // Only the selection changes, as the file holds the keys of both systems side by side. The
  // stored text "True" for createNewLine arrives as the boolean true.
  file["settings"]["pharmacy"]["currentSelection"] = "PrimeRX";
  home_.write_json(file);
  EXPECT_EQ(read_prime_rx_settings(home_.app()),
            (PrimeRXSettings{{"/srv/prime/in", "/srv/prime/out", true, defaults}, location}));
}

TEST_F(SettingsReaders, MissingSectionsAndDefaults) {
  auto file = front_end_settings("ComputerRX");
  // Without the location these four readers fail even where, as with the pharmacy type, they don't
  // return it: the view they parse requires it. The verbose reader still succeeds.
  file["settings"].erase("location");
  home_.write_json(file);
  for (const auto& outcome : {debug_settings_error(read_pharmacy_type(home_.app()).error()),
                              debug_settings_error(read_location_data(home_.app()).error()),
                              debug_settings_error(read_courier_settings(home_.app()).error()),
                              debug_settings_error(read_computer_rx_settings(home_.app()).error())}) {
    EXPECT_TRUE(outcome.starts_with(R"(Parsing("missing field `location`)")) << outcome;
  }
  EXPECT_EQ(read_verbose_logging(home_.app()), true);

  file = front_end_settings("ComputerRX");
  file["settings"]["pharmacy"]["settings"].erase("locationDefaults");
  file["settings"]["pharmacy"]["settings"].erase("verboseLogging");
  home_.write_json(file);
  EXPECT_EQ(read_prime_rx_refresh_rate(home_.app()), 1.0f);
  EXPECT_EQ(read_computer_rx_refresh_rate(home_.app()), 1.0f);
  // With the whole locationDefaults object gone, the record is filled with empty texts, 7 and 1.0
  // rather than reported as missing.
  EXPECT_EQ(read_default_data(home_.app()), (StoredLocationDefaults{"", "", 7, 1.0f}));
  EXPECT_EQ(read_verbose_logging(home_.app()), false);

  // The refresh-rate readers differ in the view that must parse.
  file["settings"]["pharmacy"]["settings"]["createNewLine"] = "maybe";
  // The PrimeRX view declares createNewLine and rejects "maybe"; the ComputerRX view skips the
  // key, so its reader still returns the default rate.
  home_.write_json(file);
  EXPECT_FALSE(read_prime_rx_refresh_rate(home_.app()));
  EXPECT_EQ(read_computer_rx_refresh_rate(home_.app()), 1.0f);
}

TEST_F(SettingsReaders, TheFileIsReadAgainAtEveryCall) {
  home_.write_json(front_end_settings("PrimeRX"));
  EXPECT_EQ(read_pharmacy_type(home_.app()), "PrimeRX");
  home_.write_json(front_end_settings("ComputerRX"));
  EXPECT_EQ(read_pharmacy_type(home_.app()), "ComputerRX");
  // After two good reads, a broken file must give an error and not the last good value; the same
  // holds once the file is removed.
  home_.write("{");
  EXPECT_EQ(read_pharmacy_type(home_.app()).error().kind, SettingsError::Kind::Parsing);
  fs::remove(home_.file());
  EXPECT_EQ(read_pharmacy_type(home_.app()).error().kind, SettingsError::Kind::FileSystem);
  home_.write_json(front_end_settings("PrimeRX"));
  EXPECT_EQ(read_pharmacy_type(home_.app()), "PrimeRX");
}

TEST(SettingsFile, ReadsTheWholeFileAsStrictUtf8) {
  struct Row {
    std::string bytes;
    bool text;
  };
  testing::TempFolder folder;
  const auto file = folder.path() / "f";
  for (const auto& r : std::vector<Row>{
           {"", true},
           {std::string("a\0b", 3), true},
           {"\xEF\xBB\xBF{}", true},                 // kept, not removed
           {"\xF0\x9F\x98\x80 \xEF\xBF\xBD", true},  // a four-byte sequence; U+FFFD itself
           {"\xF4\x8F\xBF\xBF", true},               // U+10FFFF
           {"\xC0\xAF", false},                      // overlong
           {"\xE0\x80\xAF", false},                  // overlong
           {"\xED\xA0\x80", false},                  // an encoded surrogate
           {"\xF4\x90\x80\x80", false},              // above U+10FFFF
           {"\xF5\x80\x80\x80", false},
           {"ok \xE2\x82", false},  // cut short at the end
           {"\x80", false},
           {"\xE2\x28\xA1", false},
           {"\xFF", false},
       }) {
    SCOPED_TRACE(testing::read_text(file));
    testing::write_text(file, r.bytes);
    const auto read = read_utf8_file(file);
    if (r.text) {
      EXPECT_EQ(read, r.bytes);
    } else {
      // The comparison holds only if the read failed with exactly this message; no partial text
      // comes back.
      EXPECT_EQ(read, std::unexpected(std::string("stream did not contain valid UTF-8")));
    }
  }

  // Longer than one read of the file.
  std::string large(100'000, 'x');
  // Replaces four bytes with four, so the length stays 100,000 and the multi-byte character lies
  // deep inside the file.
  large.replace(70'000, 4, "\xF0\x9F\x98\x80");
  testing::write_text(file, large);
  EXPECT_EQ(read_utf8_file(file), large);
  // C3 opens a two-byte sequence, and as the last byte it has nothing after it, so the whole read
  // must fail.
  large[99'999] = '\xC3';
  testing::write_text(file, large);
  EXPECT_FALSE(read_utf8_file(file));
}

}  // namespace
}  // namespace ve::settings
