// The desktop application's whole settings file as one strict read: the top-level
// record, the errors of its nested records with their positions, and what is
// written back.
#include "src/legacy_settings/old_settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/legacy_settings/record_outcome.hpp"

namespace ve::legacy_settings {
namespace {

using testing::outcome;

// The keys stand in the order the record is written and the printer is an explicit null, so the
// same text serves as input and as expected output. It is 290 characters long, and many columns
// below depend on that length.
const std::string kLoc =
    R"({"company":"Acme","address":"1 Main","suite":"","city":"Springfield","zip":"62701","state":"IL",)"
    R"("phone":"555","contact":"Pat","printer":null,"printerOption":"1","printDescription":true,)"
    R"("printSpecial":false,"printFlip":false,"printerType":"thermal","labelSize":"4x6","printerProgLang":"ZPL"})";
// The enclosing braces are left off so that a test can append further members before closing the
// object.
const std::string kRequired = R"("pharmacySoftware":{"default":1},"api":{"url":"https://c.test"},"loc":)" + kLoc;
const std::string kMinimal = "{" + kRequired + "}";
const std::string kMinimalWritten = R"({"pharmacySoftware":{"default":1},"db":null,"api":{"url":"https://c.test"},)"
                                    R"("loc":)" +
                                    kLoc +
                                    R"(,"liberty":null,"pioneer":null,"customDbMapping":null,)"
                                    R"("pioneerApiSettings":null,"priceLevelDefault":null,"nameReq":null,"qr":null})";

std::string parsed(const std::string& text) { return outcome(parse_old_settings(text)); }

TEST(LegacyOldSettings, WritesAllElevenKeysWhateverTheFileLeftOut) {
  EXPECT_EQ(parsed(kMinimal), kMinimalWritten);
  // Surrounding whitespace, explicit nulls and an unknown key change nothing: the result equals
  // that of the minimal file.
  EXPECT_EQ(parsed(" \r\n\t{" + kRequired + R"(,"db":null,"qr":null,"extra":[{"a":1}]} )" + "\n"), kMinimalWritten);
  // In array form the position decides the field, in the order of the written keys. The null for
  // "db" therefore stands second, between the software record and the API record, and all eleven
  // places are filled.
  const std::string as_array =
      R"([{"default":1},null,{"url":"https://c.test"},)" + kLoc + ",null,null,null,null,null,null,null]";
  EXPECT_EQ(parsed(as_array), kMinimalWritten);

  // Each optional record is present here. "pioneer" is given as an array, which shows that nested
  // records accept both forms, and the empty "customDbMapping" yields a default record instead of
  // null.
  const std::string full =
      "{" + kRequired +
      R"(,"db":{"server":"s","port":"22","user":"u","folder":"/in","verboseLogging":true},)"
      R"("liberty":{"search":"2"},"pioneer":["1"],"customDbMapping":{},)"
      R"("pioneerApiSettings":{"apiUrl":"https://p","apiUser":"e","verboseLogging":false},)"
      R"("priceLevelDefault":{"default":"PS"},"nameReq":{"firstNameCheck":true,"lastNameCheck":false},)"
      R"("qr":{"default":{"qrDelimiter":"2"}}})";
  const auto settings = parse_old_settings(full);
  ASSERT_TRUE(settings) << settings.error().text();
  // The "folder" key leads to the FolderConnection alternative. With any other alternative held,
  // std::get would throw and fail the test.
  EXPECT_EQ(std::get<FolderConnection>(*settings->db).folder, "/in");
  EXPECT_EQ(settings->pioneer->search, "1");
  EXPECT_EQ(settings->qr->fields.qr_delimiter, "2");
  EXPECT_EQ(settings->custom_db_mapping, CustomDbMappingSettings{});
  // What is written reads back to the same record.
  EXPECT_EQ(parse_old_settings(testing::written(*settings)), settings);
}

TEST(LegacyOldSettings, TheFirstFaultEndsTheFile) {
  // One element fewer and one more than the eleven fields. The short array is reported at its
  // closing bracket, column 353 (32 characters, the 290 of kLoc, six times ",null" and the
  // bracket). The long one is reported at the extra element, column 359.
  const std::string ten = R"([{"default":1},null,{"url":"u"},)" + kLoc + ",null,null,null,null,null,null]";
  const std::string twelve = R"([{"default":1},null,{"url":"u"},)" + kLoc + ",null,null,null,null,null,null,null,1]";
  // Where an error is reported depends on its kind. A missing field is known only at the closing
  // brace, so `{}` gives column 2, and the first absent field in record order is named. A repeated
  // key is reported at its own closing quote, before its value is read. A value of the wrong type
  // stops the reading at once, which is why `{"api":null}` complains about the null and not about
  // the missing software record.
  const std::vector<testing::RecordCase> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF" + kMinimal, "expected value at line 1 column 1"},
      {"{}", "missing field `pharmacySoftware` at line 1 column 2"},
      {R"({"pharmacySoftware":{"default":1}})", "missing field `api` at line 1 column 34"},
      {R"({"settings":{"pharmacySoftware":{"default":1}}})", "missing field `pharmacySoftware` at line 1 column 47"},
      {R"({"PharmacySoftware":{"default":1},"api":{"url":"u"},"loc":)" + kLoc + "}",
       "missing field `pharmacySoftware` at line 1 column 349"},
      {"{" + kRequired + R"(,"qr":{"default":{}},"qr":{"default":{}}})", "duplicate field `qr` at line 1 column 386"},
      {"{" + kRequired + R"(,"extra":[1,2})", "expected `,` or `]` at line 1 column 375"},
      {kMinimal + " x", "trailing characters at line 1 column 364"},
      {ten, "invalid length 10, expected struct OldSettings with 11 elements at line 1 column 353"},
      {twelve, "trailing characters at line 1 column 359"},
      {R"({"pharmacySoftware":2})", "invalid type: integer `2`, expected struct PharmacySoftware at line 1 column 21"},
      {R"({"api":null})", "invalid type: null, expected struct ApiConfig at line 1 column 11"},
      {R"({"db":{"host":"h"}})", "data did not match any variant of untagged enum DatabaseConfig at line 1 column 18"},
      {R"({"qr":{"default":null}})", "invalid type: null, expected struct QRFields at line 1 column 21"},
      {R"({"loc":null})", "invalid type: null, expected struct LocationConfig at line 1 column 11"},
      {"{\n  \"nameReq\": {\n    \"firstNameCheck\": \"yes\"\n  }\n}",
       R"(invalid type: string "yes", expected a boolean at line 3 column 27)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(parsed(c.input), c.expected);
  }
}

// A skipped value may nest without limit and costs no stack; a value read into a
// record stops at the 128th level, the top-level object being the first.
TEST(LegacyOldSettings, DeepNestingIsBoundedWhereItIsReadAndFreeWhereItIsSkipped) {
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  EXPECT_EQ(parsed("{" + kRequired + R"(,"extra":)" + deep + "}"), kMinimalWritten);
  // The second brace, at column 11, stands where a key must be, so reading stops there and the
  // unclosed rest does not matter.
  EXPECT_EQ(parsed(R"({"extra":)" + std::string(1'000'000, '{')), "key must be a string at line 1 column 11");

  // The six characters `{"db":` come first and the object is level 1. The 127th bracket is then
  // level 128 and sits at column 6 + 127 = 133.
  const std::string db = R"({"db":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_EQ(parsed(db), "recursion limit exceeded at line 1 column 133");
}

TEST(LegacyOldSettings, TextsKeepEveryCharacterAndRefuseLoneSurrogates) {
  // The first 18 characters of kLoc are the brace and the whole company member with its comma.
  // They are replaced by a company full of escapes, including a surrogate pair that must join into
  // one character.
  const std::string loc = R"({"company":"A\"c\\m\u00e9 \ud83d\ude00\t",)" + kLoc.substr(18);
  const auto settings = parse_old_settings(R"({"pharmacySoftware":[4],"api":["u"],"loc":)" + loc + "}");
  ASSERT_TRUE(settings) << settings.error().text();
  EXPECT_EQ(settings->loc.company, "A\"c\\m\u00e9 \U0001F600\t");
  // A low surrogate on its own is reported at its last hex digit.
  EXPECT_EQ(parsed(R"({"api":{"url":"\udc00"}})"), "lone leading surrogate in hex escape at line 1 column 21");
  // The same escape passes inside the skipped "extra" value; only texts that are kept are checked
  // for it. The error comes from the url, at the x in column 39, where the second half of the pair
  // would have to begin.
  EXPECT_EQ(parsed(R"({"extra":"\udc00","api":{"url":"\ud800x"}})"),
            "unexpected end of hex escape at line 1 column 39");
}

}  // namespace
}  // namespace ve::legacy_settings
