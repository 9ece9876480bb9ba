/*
 * Parses the same JSON text with five views of the settings file and checks which of them accept
 * it, with what values and with what error. The helpers assemble complete files around one
 * fragment under test, so a failure can be traced to that fragment. Most tables hold one expected
 * outcome per view in a fixed order, showing that a view checks the keys it declares and skips the
 * rest. Later tests look at the parsed values, the defaults and the places where errors are
 * reported.
 */
#include "src/settings/settings_views.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>
#include <vector>

namespace ve::settings {
namespace {

// What one view made of a text: "none" (no settings object), "ok", or the error's
// message with the position cut off; the position's form is checked on the way.
template <class View>
std::string outcome(std::string_view text) {
  // The view type decides which keys are required and checked; the text is the same for all five.
  const auto view = parse_settings_view<View>(text);
  if (view) return view->settings ? "ok" : "none";
  const std::string full = view.error().text();
  // Lines count from 1 but a column may be 0, as for empty input. The $ ties the match to the end
  // of the text, so similar words inside a message are left alone.
  static const std::regex position(" at line [1-9][0-9]* column [0-9]+$");
  std::smatch match;
  // An error without a position gets a prefix that no expected outcome has, so the row fails and
  // shows the full text.
  if (!std::regex_search(full, match, position)) return "no position: " + full;
  return full.substr(0, static_cast<std::size_t>(match.position(0)));
}

// StoreFile, PrimeRXStoreFile, ComputerRXStoreFile, VerboseStoreFile, PioneerStoreFile.
using Outcomes = std::array<std::string, 5>;

// The order here gives the five array places their meaning; it has to agree with the expected
// outcomes in the tables and with the lists of record names.
Outcomes outcomes(std::string_view text) {
  return {outcome<StoreFile>(text), outcome<PrimeRXStoreFile>(text), outcome<ComputerRXStoreFile>(text),
          outcome<VerboseStoreFile>(text), outcome<PioneerStoreFile>(text)};
}

// For input that all five views must treat alike, such as a syntax error.
Outcomes all(const std::string& o) { return {o, o, o, o, o}; }

// Each view's own record name in one message.
Outcomes named(const std::string& before, const std::array<std::string, 5>& names) {
  // Joins the common start of a message to the record name at the same place, as each view names
  // its own type when the JSON type is wrong.
  Outcomes out;
  for (std::size_t i = 0; i < names.size(); ++i) out[i] = before + names[i];
  return out;
}

// This is the bare object, so a test can pair it with the key itself; kCourier below already
// includes its key.
const std::string kLocation =
    R"({"company":"C","address1":"A","suite":"","city":"X","state":"S","zipCode":"Z","contact":"P","phoneNumber":"1"})";
const std::string kCourier = R"("courier":{"apiUrl":"https://c.test","apiKey":""})";

// Both arguments are pasted in unescaped. That lets a test pass null or broken JSON as the
// settings, but a selection with a quote in it would break the text. Given {} it yields
// "pharmacy":{"currentSelection":"PrimeRX","settings":{}}.
std::string pharmacy(std::string_view pharmacy_settings, std::string_view selection = "PrimeRX") {
  return R"("pharmacy":{"currentSelection":")" + std::string(selection) + R"(","settings":)" +
         std::string(pharmacy_settings) + "}";
}

// A file whose settings object holds exactly these members.
std::string settings_with(std::string_view members) { return R"({"settings":{)" + std::string(members) + "}}"; }

// A complete file around one pharmacy "settings" object.
std::string with_pharmacy_settings(std::string_view pharmacy_settings) {
  // Courier and location are always complete here, so an error can come only from the pharmacy
  // fragment passed in.
  return settings_with(kCourier + "," + pharmacy(pharmacy_settings) + R"(,"location":)" + kLocation);
}

// One text and what each of the five views makes of it.
struct Case {
  std::string text;
  Outcomes expected;
};

// Arrays are compared whole, so one failing row prints the outcomes of all five views; the trace
// adds the text that caused them.
void expect_outcomes(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcomes(c.text), c.expected);
  }
}

// Separates "none", where the root is fine but settings is absent or null, from "ok" and from an
// error. An empty settings object is not "none": its required sections are then missing.
TEST(SettingsViews, TheRootIsOneObjectWithAnOptionalSettingsObject) {
  // The key x appears twice without an error because no view declares it, while a second settings
  // key is a duplicate. White space may follow the root, but another value may not. For an empty
  // settings object, StoreFile names courier first since it alone requires it.
  expect_outcomes({
      {"", all("EOF while parsing a value")},
      {" \t\r\n", all("EOF while parsing a value")},
      // A byte-order mark is neither skipped nor white space.
      {"\xEF\xBB\xBF{}", all("expected value")},
      {"null", named("invalid type: null, expected struct ",
                     {"StoreFile", "PrimeRXStoreFile", "ComputerRXStoreFile", "VerboseStoreFile", "PioneerStoreFile"})},
      {R"("{}")",
       named(R"(invalid type: string "{}", expected struct )",
             {"StoreFile", "PrimeRXStoreFile", "ComputerRXStoreFile", "VerboseStoreFile", "PioneerStoreFile"})},
      {"3.5", named("invalid type: floating point `3.5`, expected struct ",
                    {"StoreFile", "PrimeRXStoreFile", "ComputerRXStoreFile", "VerboseStoreFile", "PioneerStoreFile"})},
      {"[]", named("invalid type: sequence, expected struct ",
                   {"StoreFile", "PrimeRXStoreFile", "ComputerRXStoreFile", "VerboseStoreFile", "PioneerStoreFile"})},
      {"{}", all("none")},
      {R"({"settings":null})", all("none")},
      {R"({"previousVersion":"1.0.6","x":[{"deep":[null,{"n":1e5}]}],"x":true})", all("none")},
      {"{} \r\n\t\n", all("none")},
      {"{}x", all("trailing characters")},
      {"{} {}", all("trailing characters")},
      {R"({"settings":null,"settings":null})", all("duplicate field `settings`")},
      // Skipped values are still read for their syntax.
      {R"({"settings":null,"printer":{"name":"Zebra}})", all("EOF while parsing a string")},
      {R"({"settings":{}})",
       {"missing field `courier`", "missing field `pharmacy`", "missing field `pharmacy`", "missing field `pharmacy`",
        "missing field `pharmacy`"}},
      {R"({"settings":[]})", named("invalid type: sequence, expected struct ",
                                   {"StoredSettings", "PrimeRXStoredSettings", "ComputerRXStoredSettings",
                                    "VerboseStoredSettings", "PioneerStoredSettings"})},
  });
}

TEST(SettingsViews, EachViewRequiresOnlyItsOwnSections) {
  // An empty settings object is enough for the pharmacy section, because each key inside it is
  // optional or has a default.
  const std::string pharmacy_ok = pharmacy("{}");
  const std::string location = R"("location":)" + kLocation;
  // Complete except for suite: an absent key is an error even though an empty suite is accepted.
  const std::string missing_suite = R"("location":{"company":"C","address1":"A","city":"X","state":"S",)"
                                    R"("zipCode":"Z","contact":"P","phoneNumber":"1"})";
  // The first three views declare location, and only StoreFile declares courier, so a fault in
  // either section leaves the others "ok". VerboseStoreFile doesn't declare currentSelection and
  // therefore accepts the number 7 there. StoreFile and PioneerStoreFile report the same record
  // name for a null pharmacy settings object.
  expect_outcomes({
      {settings_with(kCourier + "," + pharmacy_ok + "," + location), all("ok")},
      {settings_with(pharmacy_ok + "," + location), {"missing field `courier`", "ok", "ok", "ok", "ok"}},
      {settings_with(kCourier + "," + pharmacy_ok),
       {"missing field `location`", "missing field `location`", "missing field `location`", "ok", "ok"}},
      {settings_with(kCourier + "," + location), all("missing field `pharmacy`")},
      // The pharmacy records name their keys in different orders.
      {settings_with(kCourier + R"(,"pharmacy":{},)" + location),
       {"missing field `settings`", "missing field `currentSelection`", "missing field `currentSelection`",
        "missing field `settings`", "missing field `settings`"}},
      {settings_with(kCourier + R"(,"pharmacy":{"currentSelection":"PrimeRX"},)" + location),
       all("missing field `settings`")},
      {settings_with(kCourier + "," + pharmacy("null") + "," + location),
       named("invalid type: null, expected struct ",
             {"StoredPioneerApiSettingsForPharmacy", "StoredPrimeRXPharmacySettings",
              "StoredComputerRXPharmacySettings", "VerbosePharmacySettings", "StoredPioneerApiSettingsForPharmacy"})},
      {settings_with(kCourier + "," + pharmacy_ok + "," + missing_suite),
       {"missing field `suite`", "missing field `suite`", "missing field `suite`", "ok", "ok"}},
      {settings_with(kCourier + "," + pharmacy_ok + R"(,"location":{"suite":null})"),
       {"invalid type: null, expected a string", "invalid type: null, expected a string",
        "invalid type: null, expected a string", "ok", "ok"}},
      {settings_with(kCourier + "," + pharmacy_ok + R"(,"location":[])"),
       {"invalid type: sequence, expected struct StoredLocation",
        "invalid type: sequence, expected struct StoredLocation",
        "invalid type: sequence, expected struct StoredLocation", "ok", "ok"}},
      {settings_with(R"("courier":{"apiUrl":null},)" + pharmacy_ok + "," + location),
       {"invalid type: null, expected a string", "ok", "ok", "ok", "ok"}},
      {settings_with(R"("courier":{},)" + pharmacy_ok + "," + location),
       {"missing field `apiUrl`", "ok", "ok", "ok", "ok"}},
      {settings_with(kCourier + R"(,"pharmacy":{"currentSelection":7,"settings":{}},)" + location),
       {"invalid type: integer `7`, expected a string", "invalid type: integer `7`, expected a string",
        "invalid type: integer `7`, expected a string", "ok", "invalid type: integer `7`, expected a string"}},
      // Repeated where a view declares the key; elsewhere it is skipped like any other.
      {settings_with(kCourier + "," + pharmacy_ok + "," + location + "," + location),
       {"duplicate field `location`", "duplicate field `location`", "duplicate field `location`", "ok", "ok"}},
  });
}

// Each row puts one doubtful value into an otherwise complete file. The places with an error show
// which views declare the key; the "ok" places show that the others pass over a wrong type or a
// repeated key.
TEST(SettingsViews, PharmacySettingsValuesAreCheckedByTheViewsThatDeclareThem) {
  const std::string ok = "ok";
  // The expected message for null where a text is required; the api keys in the first row accept
  // null instead.
  const std::string to_string = "invalid type: null, expected a string";
  // The integer rows sit on the limits: 9223372036854775808 is 2^63, one more than i64 holds, and
  // 18446744073709551616 is 2^64, one more than 64 unsigned bits hold, so it is reported as
  // floating point. A fraction or exponent also makes a number floating point, hence 7e0 is shown
  // as 7.0. 1e400 fails only where refreshRate is declared, but the malformed 1. fails in all
  // five.
  expect_outcomes({
      {with_pharmacy_settings(R"({"apiUrl":null,"apiUser":null,"apiKey":null})"), all(ok)},
      {with_pharmacy_settings(R"({"apiUrl":5})"),
       {"invalid type: integer `5`, expected a string", ok, ok, ok, "invalid type: integer `5`, expected a string"}},
      {with_pharmacy_settings(R"({"primeImportPath":null})"), {ok, to_string, ok, ok, ok}},
      {with_pharmacy_settings(R"({"primeExportPath":false})"),
       {ok, "invalid type: boolean `false`, expected a string", ok, ok, ok}},
      {with_pharmacy_settings(R"({"computerSystemDataPath":3})"),
       {ok, ok, "invalid type: integer `3`, expected a string", ok, ok}},
      {with_pharmacy_settings(R"({"createNewLine":"yes"})"), {ok, "expected 'true' or 'false', got 'yes'", ok, ok, ok}},
      {with_pharmacy_settings(R"({"verboseLogging":"true"})"),
       {ok, ok, R"(invalid type: string "true", expected a boolean)",
        R"(invalid type: string "true", expected a boolean)", ok}},
      {with_pharmacy_settings(R"({"verboseLogging":null})"),
       {ok, ok, "invalid type: null, expected a boolean", "invalid type: null, expected a boolean", ok}},
      {with_pharmacy_settings(R"({"verboseLogging":true,"verboseLogging":true})"),
       {ok, ok, "duplicate field `verboseLogging`", "duplicate field `verboseLogging`", ok}},
      {with_pharmacy_settings(R"({"createNewLine":true,"createNewLine":true})"),
       {ok, "duplicate field `createNewLine`", ok, ok, ok}},
      {with_pharmacy_settings(R"({"apiUser":"a","apiUser":"a"})"),
       {"duplicate field `apiUser`", ok, ok, ok, "duplicate field `apiUser`"}},
      {with_pharmacy_settings(R"({"locationDefaults":null})"),
       {ok, "invalid type: null, expected struct StoredLocationDefaults",
        "invalid type: null, expected struct StoredLocationDefaults", ok, ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"refreshRate":"2"}})"),
       {ok, R"(invalid type: string "2", expected f32)", R"(invalid type: string "2", expected f32)", ok, ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"refreshRate":null}})"),
       {ok, "invalid type: null, expected f32", "invalid type: null, expected f32", ok, ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"deliveryHistory":7.0}})"),
       {ok, "invalid type: floating point `7.0`, expected i64", "invalid type: floating point `7.0`, expected i64", ok,
        ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"deliveryHistory":7e0}})"),
       {ok, "invalid type: floating point `7.0`, expected i64", "invalid type: floating point `7.0`, expected i64", ok,
        ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"deliveryHistory":"7"}})"),
       {ok, R"(invalid type: string "7", expected i64)", R"(invalid type: string "7", expected i64)", ok, ok}},
      // Beyond i64: a value error while it fits 64 unsigned bits, a type error after.
      {with_pharmacy_settings(R"({"locationDefaults":{"deliveryHistory":9223372036854775808}})"),
       {ok, "invalid value: integer `9223372036854775808`, expected i64",
        "invalid value: integer `9223372036854775808`, expected i64", ok, ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"deliveryHistory":18446744073709551616}})"),
       {ok, "invalid type: floating point `1.8446744073709552e19`, expected i64",
        "invalid type: floating point `1.8446744073709552e19`, expected i64", ok, ok}},
      // Only a declared number is converted; a skipped one is read for its syntax.
      {with_pharmacy_settings(R"({"locationDefaults":{"refreshRate":1e400}})"),
       {ok, "number out of range", "number out of range", ok, ok}},
      {with_pharmacy_settings(R"({"locationDefaults":{"refreshRate":1.}})"), all("invalid number")},
  });
}

// The PrimeRx pharmacy settings, defaults and kinds, as "import|export|newline|id|text|days|hours".
std::string prime_values(std::string_view pharmacy_settings) {
  // Goes through the same wrapper as the tables, so the argument is only the inner pharmacy
  // settings object.
  const auto view = parse_settings_view<PrimeRXStoreFile>(with_pharmacy_settings(pharmacy_settings));
  // Returns the message without its position, which would shift with the length of the text around
  // the fragment.
  if (!view) return view.error().message;
  // Reading through the optional is valid here because the wrapper always writes a settings
  // object, so a successful parse has one.
  const auto& s = view->settings->pharmacy.settings;
  const auto& d = s.locationDefaults;
  // Empty texts leave nothing between the bars: "||false|||7|1" means both paths, the id and the
  // text are empty, the flag is false, and the days and rate are 7 and 1.
  return fmt::format("{}|{}|{}|{}|{}|{}|{}", s.primeImportPath, s.primeExportPath, s.createNewLine,
                     d.defaultPriceLevelId, d.defaultPriceLevelString, d.deliveryHistory, d.refreshRate);
}

// A default fills in for an absent key only. A stored value stays even when it is empty, zero or
// negative.
TEST(SettingsViews, PrimeRXSettingsTakeTheirDefaultsOnlyWhenMissing) {
  struct Row {
    std::string pharmacy_settings;
    std::string values;
  };
  // An absent locationDefaults and an empty one give the same result, and a record with only some
  // keys is completed key by key. A rate of 0 stays 0, a history of -3 stays -3, and the spaces in
  // " /out " are kept, so nothing is trimmed or limited to a range at this stage.
  for (const auto& r : std::vector<Row>{
           {"{}", "||false|||7|1"},
           {R"({"locationDefaults":{}})", "||false|||7|1"},
           {R"({"locationDefaults":{"refreshRate":0}})", "||false|||7|0"},
           {R"({"primeImportPath":"","primeExportPath":" /out ","locationDefaults":{"defaultPriceLevelId":"7",)"
            R"("defaultPriceLevelString":"Same Day","deliveryHistory":-3,"refreshRate":2}})",
            "| /out |false|7|Same Day|-3|2"},
           {R"({"locationDefaults":{"deliveryHistory":9223372036854775807,"refreshRate":0.1}})",
            "||false|||9223372036854775807|0.1"},
           {R"({"locationDefaults":{"refreshRate":-1.5e-1}})", "||false|||7|-0.15"},
           // Keys of other systems and unknown keys are skipped.
           {R"({"verboseLogging":"not read here","computerSystemDataPath":1,"extra":{"a":[1,{}]}})", "||false|||7|1"},
       }) {
    SCOPED_TRACE(r.pharmacy_settings);
    EXPECT_EQ(prime_values(r.pharmacy_settings), r.values);
  }
}

// The flag may be stored as a JSON boolean or as a text. Texts match without regard to case but
// must otherwise be exact.
TEST(SettingsViews, CreateNewLineIsABooleanOrItsText) {
  struct Row {
    std::string value;
    std::string outcome;
  };
  // Spaces are not trimmed, and the rejected text is quoted as it was given, so a stray space
  // shows in the message. Numbers, null, arrays and objects share one message, and 1 is not taken
  // for true.
  for (const auto& r : std::vector<Row>{
           {"true", "true"},
           {"false", "false"},
           {R"("TRUE")", "true"},
           {R"("False")", "false"},
           {R"("fAlSe")", "false"},
           {R"("\u0054rue")", "true"},  // compared after unescaping
           {R"("yes")", "expected 'true' or 'false', got 'yes'"},
           {R"(" TRUE")", "expected 'true' or 'false', got ' TRUE'"},
           {R"("true ")", "expected 'true' or 'false', got 'true '"},
           {R"("")", "expected 'true' or 'false', got ''"},
           {R"("1")", "expected 'true' or 'false', got '1'"},
           {"1", "expected bool or string"},
           {"0.0", "expected bool or string"},
           {"null", "expected bool or string"},
           {"[true]", "expected bool or string"},
           {R"({"value":true})", "expected bool or string"},
           // Not JSON at all: the reader's own message.
           {"tru", "expected ident"},
           {"[true", "expected `,` or `]`"},
       }) {
    SCOPED_TRACE(r.value);
    // The value is pasted in raw, so unfinished JSON runs into the closing brace: "[true" becomes
    // [true} and fails for want of a comma or bracket.
    const auto view =
        parse_settings_view<PrimeRXStoreFile>(with_pharmacy_settings(R"({"createNewLine":)" + r.value + "}"));
    // Success and failure both become text, which lets one column of the table hold either.
    EXPECT_EQ(view ? fmt::format("{}", view->settings->pharmacy.settings.createNewLine) : view.error().message,
              r.outcome);
  }
}

// Also covers the remaining ComputerRX values, including JSON escapes in its paths.
TEST(SettingsViews, RefreshRateIsTheNearestSinglePrecisionValue) {
  const auto view = parse_settings_view<ComputerRXStoreFile>(
      with_pharmacy_settings(R"({"locationDefaults":{"refreshRate":0.1,"deliveryHistory":30},"verboseLogging":true,)"
                             R"("computerImportExportPath":"C:\\crx\\io","computerSystemDataPath":"\/data"})"));
  // Must stop the test on failure, since the lines below read through the view.
  ASSERT_TRUE(view) << view.error().text();
  const auto& s = view->settings->pharmacy.settings;
  // An exact comparison with the float literal; the double 0.1 would not be equal to it.
  EXPECT_EQ(s.locationDefaults.refreshRate, 0.1f);
  EXPECT_EQ(s.locationDefaults.deliveryHistory, 30);
  EXPECT_TRUE(s.verboseLogging);
  EXPECT_EQ(s.computerImportExportPath, "C:\\crx\\io");
  EXPECT_EQ(s.computerSystemDataPath, "/data");
  EXPECT_EQ(view->settings->pharmacy.currentSelection, "PrimeRX");  // any text; readers compare it
  EXPECT_EQ(view->settings->location.company, "C");
}

// A caller can't tell a null from an absent key: both arrive as nullopt. An empty text is a value
// and is not covered by this.
TEST(SettingsViews, OptionalTextsGiveNoValueForNullAndMissingAlike) {
  // Here apiUser is null and apiKey is left out, so the two cases meet in one parse.
  const auto view =
      parse_settings_view<PioneerStoreFile>(with_pharmacy_settings(R"({"apiUrl":"https://p.test","apiUser":null})"));
  ASSERT_TRUE(view) << view.error().text();
  const auto& s = view->settings->pharmacy.settings;
  EXPECT_EQ(s.apiUrl, "https://p.test");
  EXPECT_EQ(s.apiUser, std::nullopt);
  EXPECT_EQ(s.apiKey, std::nullopt);
}

// Positions where the views place their own errors: at the closing brace of the
// object that lacks a key, at the repeated key, at the end of a rejected value.
TEST(SettingsViews, ErrorsArePlacedWhereReadingStopped) {
  const std::string missing =
      "{\n"
      "  \"settings\": {\n"
      "    \"pharmacy\": {\"settings\": {}},\n"
      "    \"location\": {}\n"
      "  }\n"
      "}\n";
  EXPECT_EQ(parse_settings_view<StoreFile>(missing).error().text(),
            "missing field `currentSelection` at line 3 column 32");
  // The same text is valid for this view, which requires neither currentSelection nor location,
  // and the absent flag takes its default.
  EXPECT_EQ(parse_settings_view<VerboseStoreFile>(missing)->settings->pharmacy.settings.verboseLogging, false);

  // The error points at the closing quote of the second key, column 18, after two spaces and
  // sixteen characters, so the repeat is found before its value is read, even though both values
  // agree.
  const std::string repeated =
      "{\"settings\": {\"pharmacy\": {\"settings\": {\n"
      "  \"verboseLogging\": false,\n"
      "  \"verboseLogging\": false}}}}";
  EXPECT_EQ(parse_settings_view<VerboseStoreFile>(repeated).error().text(),
            "duplicate field `verboseLogging` at line 3 column 18");

  // Column 59 is the closing bracket of [1, 2]: the whole array is read before it is rejected.
  // This is why a broken array gives a syntax error instead of the type message.
  const std::string flag = R"({"settings":{"pharmacy":{"settings":{"createNewLine":[1, 2]}}}})";
  EXPECT_EQ(parse_settings_view<PrimeRXStoreFile>(flag).error().text(), "expected bool or string at line 1 column 59");

  // The first object is complete, so the position is that of the stray brace at the start of the
  // second line.
  EXPECT_EQ(parse_settings_view<StoreFile>("{}\n}").error().text(), "trailing characters at line 2 column 1");
  // With no character read the column is 0, the case for which the position pattern above allows a
  // zero.
  EXPECT_EQ(parse_settings_view<StoreFile>("").error().text(), "EOF while parsing a value at line 1 column 0");
}

}  // namespace
}  // namespace ve::settings
