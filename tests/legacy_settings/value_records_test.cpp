// The small records of the predecessor's desktop settings, each read from a whole
// text and written back: the exact error texts and the points they are reported at.
#include "src/legacy_settings/value_records.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/legacy_settings/record_outcome.hpp"

namespace ve::legacy_settings {
namespace {

using testing::read_whole;
using testing::RecordCase;

// The reader handles one record and leaves what follows it, so read_whole also asks for the end of
// the text. The rows have no names; the trace prints the input to tell which one failed.
template <class T>
void check(json::Read<T> (*reader)(json::Reader&), const std::vector<RecordCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_whole(reader, c.input), c.expected);
  }
}

// The keys are in written order and there is no spare whitespace, so this text is also its own
// expected output. It is 293 characters long, and the refusal cases count on that: any change to a
// value here shifts their columns.
const std::string kLocation =
    R"({"company":"Acme","address":"1 Main","suite":"","city":"Springfield","zip":"62701","state":"IL",)"
    R"("phone":"555","contact":"Pat","printer":"Zebra","printerOption":"1","printDescription":true,)"
    R"("printSpecial":false,"printFlip":false,"printerType":"thermal","labelSize":"4x6","printerProgLang":"ZPL"})";

// The same sixteen values without keys or brackets, in the same order, so that a test can shorten
// or extend the list before closing it. The text has 108 characters.
const std::string kLocationValues =
    R"("Acme","1 Main","","Springfield","62701","IL","555","Pat","Zebra","1",true,false,false,"thermal","4x6","ZPL")";

// Removes the first occurrence only. The member must be present, since erase throws when find
// returns npos, and it must be passed with one of its commas so that the remaining text stays
// valid JSON.
std::string without(std::string text, const std::string& member) {
  text.erase(text.find(member), member.size());
  return text;
}

TEST(LegacyLocationConfig, ReadsSixteenKeysInAnyOrderOrAsAnArray) {
  const std::string no_printer = without(kLocation, R"("printer":"Zebra",)");
  // Dropping the first character removes the opening brace, so the null printer can be put in
  // front of the other members. Being first in the input, it also shows that the output position
  // does not follow the input.
  const std::string printer_null = R"({"printer":null,)" + no_printer.substr(1);
  // An absent printer is written as an explicit null in its usual place. Leaving the key out and
  // giving null therefore lead to the same record.
  const std::string written_without_printer =
      R"({"company":"Acme","address":"1 Main","suite":"","city":"Springfield","zip":"62701","state":"IL",)"
      R"("phone":"555","contact":"Pat","printer":null,"printerOption":"1","printDescription":true,)"
      R"("printSpecial":false,"printFlip":false,"printerType":"thermal","labelSize":"4x6","printerProgLang":"ZPL"})";
  // The last key comes first here. "Company" with a capital is an unknown key, so it neither
  // counts as a repeated "company" nor overwrites "Acme", and the nested "extra" value is skipped
  // whole.
  const std::string reordered = R"({"printerProgLang":"ZPL","company":"Acme","address":"1 Main","suite":"",)"
                                R"("city":"Springfield","zip":"62701","state":"IL","phone":"555","contact":"Pat",)"
                                R"("printer":"Zebra","printerOption":"1","printDescription":true,"printSpecial":false,)"
                                R"("printFlip":false,"printerType":"thermal","labelSize":"4x6","Company":"x",)"
                                R"("extra":[{"deep":[1,2,{"x":null}]}]})";
  // In an array a field cannot be left out without moving those after it, so a missing printer has
  // to be given as null in the ninth place.
  const std::string nulled_printer_values = R"("Acme","1 Main","","Springfield","62701","IL","555","Pat",null,"1",)"
                                            R"(true,false,false,"thermal","4x6","ZPL")";
  check(deserialize_location_config,
        {
            {kLocation, kLocation},
            {reordered, kLocation},
            {"[" + kLocationValues + "]", kLocation},
            {no_printer, written_without_printer},
            {printer_null, written_without_printer},
            {"[" + nulled_printer_values + "]", written_without_printer},
            {R"({"\u0063ompany":"Acme",)" + without(kLocation, R"("company":"Acme",)").substr(1), kLocation},
        });
}

TEST(LegacyLocationConfig, RefusesWhatItDoesNotDefine) {
  // Cuts at the last comma, which drops "ZPL" and leaves fifteen values in 102 characters. With
  // the two brackets the closing one is at column 104.
  const std::string fifteen = kLocationValues.substr(0, kLocationValues.rfind(','));
  // When several fields are missing, the one that comes first in the record is named: without
  // "zip" and "phone" the error is about "zip". Removing those two members takes 28 characters
  // from 293, hence column 265. A key counts as seen even when its value was null, so a second
  // "printer" is a duplicate. Flags must be real booleans here; the text "true" and the number 1
  // are both refused. After the sixteen values, column 111 holds either an extra element or a
  // bracket following a comma, and the two get different errors.
  check(deserialize_location_config,
        {
            {"{}", "missing field `company` at line 1 column 2"},
            {"[]", "invalid length 0, expected struct LocationConfig with 16 elements at line 1 column 2"},
            {"null", "invalid type: null, expected struct LocationConfig at line 1 column 4"},
            {R"({"zip":"1","zip":"1"})", "duplicate field `zip` at line 1 column 16"},
            {R"({"printer":null,"printer":"P"})", "duplicate field `printer` at line 1 column 25"},
            {without(without(kLocation, R"("zip":"62701",)"), R"("phone":"555",)"),
             "missing field `zip` at line 1 column 265"},
            {without(kLocation, R"(,"printerProgLang":"ZPL")"), "missing field `printerProgLang` at line 1 column 269"},
            {without(kLocation, R"("company":"Acme",)"), "missing field `company` at line 1 column 276"},
            {R"({"zip":12345})", "invalid type: integer `12345`, expected a string at line 1 column 12"},
            {R"({"company":null})", "invalid type: null, expected a string at line 1 column 15"},
            {R"({"printer":0})", "invalid type: integer `0`, expected a string at line 1 column 12"},
            {R"({"printSpecial":1})", "invalid type: integer `1`, expected a boolean at line 1 column 17"},
            {R"({"printDescription":null})", "invalid type: null, expected a boolean at line 1 column 24"},
            {R"({"printFlip":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 19)"},
            {"[" + fifteen + "]",
             "invalid length 15, expected struct LocationConfig with 16 elements at line 1 column 104"},
            {"[" + kLocationValues + ",\"x\"]", "trailing characters at line 1 column 111"},
            {"[" + kLocationValues + ",]", "trailing comma at line 1 column 111"},
            {"[" + kLocationValues, "EOF while parsing a list at line 1 column 109"},
            // The repeated key stops the reading before any missing key is looked for.
            {R"({"company":"a","company":"a"})", "duplicate field `company` at line 1 column 24"},
        });
}

TEST(LegacyQRFields, ThirteenOptionalTextsKeptAsTheyStand) {
  // Every field of this record is optional, but all thirteen keys are written, with null for each
  // one that was not given. An empty object is therefore enough to produce this text.
  const std::string all_null = R"({"qrDelimiter":null,"first_name_pos":null,"last_name_pos":null,)"
                               R"("full_name_pos":null,"phone_pos":null,"email_pos":null,"addr1_pos":null,)"
                               R"("addr2_pos":null,"city_pos":null,"state_pos":null,"zip_pos":null,)"
                               R"("company_pos":null,"identifier_pos":null})";
  check(deserialize_qr_fields,
        {
            {"{}", all_null},
            {R"({"qrDelimiter":null})", all_null},
            {R"({"ZIP_POS":"1","zipPos":"2","x":{"a":[1,{"b":null}]}})", all_null},
            {"[null,null,null,null,null,null,null,null,null,null,null,null,null]", all_null},
            {R"({"zip_pos":"6","qrDelimiter":"3"})",
             R"({"qrDelimiter":"3","first_name_pos":null,"last_name_pos":null,"full_name_pos":null,)"
             R"("phone_pos":null,"email_pos":null,"addr1_pos":null,"addr2_pos":null,"city_pos":null,)"
             R"("state_pos":null,"zip_pos":"6","company_pos":null,"identifier_pos":null})"},
            {R"({"zip_pos":"","city_pos":" 3 ","state_pos":"abc","zip\u005fpos2":1})",
             R"({"qrDelimiter":null,"first_name_pos":null,"last_name_pos":null,"full_name_pos":null,)"
             R"("phone_pos":null,"email_pos":null,"addr1_pos":null,"addr2_pos":null,"city_pos":" 3 ",)"
             R"("state_pos":"abc","zip_pos":"","company_pos":null,"identifier_pos":null})"},
            {R"(["1","4",null,null,null,null,null,null,null,null,null,null,"2"])",
             R"({"qrDelimiter":"1","first_name_pos":"4","last_name_pos":null,"full_name_pos":null,)"
             R"("phone_pos":null,"email_pos":null,"addr1_pos":null,"addr2_pos":null,"city_pos":null,)"
             R"("state_pos":null,"zip_pos":null,"company_pos":null,"identifier_pos":"2"})"},
            {R"({"zip\u005fpos":"7","zip_pos":"8"})", "duplicate field `zip_pos` at line 1 column 29"},
        });
}

TEST(LegacyQRFields, RefusesOtherKindsAndLengths) {
  // Twelve nulls and eleven commas make 59 characters. Closed with brackets the array ends at
  // column 61; with a thirteenth element added after a comma, that element starts at column 62.
  const std::string twelve = "null,null,null,null,null,null,null,null,null,null,null,null";
  // An object may leave out every field, but an array must fill all thirteen places even though
  // each may be null. An array given where a text belongs is refused at its opening bracket,
  // column 11, without being read further, whereas a number is reported at its last character, as
  // 5.0 is at column 14.
  check(deserialize_qr_fields,
        {
            {R"({"zip_pos":"1","zip_pos":"2"})", "duplicate field `zip_pos` at line 1 column 24"},
            {R"({"qrDelimiter":null,"qrDelimiter":"1"})", "duplicate field `qrDelimiter` at line 1 column 33"},
            {R"({"zip_pos":5})", "invalid type: integer `5`, expected a string at line 1 column 12"},
            {R"({"zip_pos":5.0})", "invalid type: floating point `5.0`, expected a string at line 1 column 14"},
            {R"({"zip_pos":true})", "invalid type: boolean `true`, expected a string at line 1 column 15"},
            {R"({"zip_pos":["5"]})", "invalid type: sequence, expected a string at line 1 column 11"},
            {"[]", "invalid length 0, expected struct QRFields with 13 elements at line 1 column 2"},
            {R"(["3"])", "invalid length 1, expected struct QRFields with 13 elements at line 1 column 5"},
            {"[" + twelve + "]", "invalid length 12, expected struct QRFields with 13 elements at line 1 column 61"},
            {"[" + twelve + ",null,null]", "trailing characters at line 1 column 67"},
            {"[" + twelve + ",null,]", "trailing comma at line 1 column 67"},
            {"[" + twelve + ",3]", "invalid type: integer `3`, expected a string at line 1 column 62"},
            {"null", "invalid type: null, expected struct QRFields at line 1 column 4"},
            {R"("1|2|3")", R"(invalid type: string "1|2|3", expected struct QRFields at line 1 column 7)"},
            {"3", "invalid type: integer `3`, expected struct QRFields at line 1 column 1"},
        });
}

TEST(LegacyApiConfigAndPharmacySoftware, OneRequiredFieldEach) {
  // The url is only required to be a text: an empty one is accepted and nothing checks its form.
  // With a single field the array rules are easy to follow. In `["a","b"]` the second element
  // starts at column 6 and is trailing, in `["a",]` the bracket at column 6 follows a comma, and
  // `["a"` simply ends after column 4.
  check(deserialize_api_config,
        {
            {R"({"url":"https://api.test"})", R"({"url":"https://api.test"})"},
            {R"({"other":[1,{"x":null}],"url":""})", R"({"url":""})"},
            {R"({"\u0075rl":"a"})", R"({"url":"a"})"},
            {R"(["a"])", R"({"url":"a"})"},
            {"{}", "missing field `url` at line 1 column 2"},
            {"[]", "invalid length 0, expected struct ApiConfig with 1 element at line 1 column 2"},
            {R"({"url":"a","url":"a"})", "duplicate field `url` at line 1 column 16"},
            {R"({"URL":"a"})", "missing field `url` at line 1 column 11"},
            {R"({"url":null})", "invalid type: null, expected a string at line 1 column 11"},
            {R"({"url":5})", "invalid type: integer `5`, expected a string at line 1 column 8"},
            {R"(["a","b"])", "trailing characters at line 1 column 6"},
            {R"(["a",])", "trailing comma at line 1 column 6"},
            {R"(["a")", "EOF while parsing a list at line 1 column 4"},
            {"null", "invalid type: null, expected struct ApiConfig at line 1 column 4"},
        });
  // The number must be a JSON integer from 0 to 255. An integer outside that range, such as 256 or
  // -1, is an invalid value, while another kind is an invalid type. Any fraction or exponent makes
  // the number floating point even when it is whole: 2e0 is refused and shown as `2.0`. A negative
  // zero is also taken as floating point, unlike plain 0. The value starts at column 11 + 1, so
  // the three digits of 256 end at column 14.
  check(deserialize_pharmacy_software,
        {
            {R"({"default":5})", R"({"default":5})"},
            {R"({"default":0})", R"({"default":0})"},
            {R"({"default":255,"name":"x"})", R"({"default":255})"},
            {"[3]", R"({"default":3})"},
            {R"({"default":256})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
            {R"({"default":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 13"},
            {R"({"default":2.0})", "invalid type: floating point `2.0`, expected u8 at line 1 column 14"},
            {R"({"default":2e0})", "invalid type: floating point `2.0`, expected u8 at line 1 column 14"},
            {R"({"default":-0})", "invalid type: floating point `-0.0`, expected u8 at line 1 column 13"},
            {R"({"default":"5"})", R"(invalid type: string "5", expected u8 at line 1 column 14)"},
            {R"({"default":null})", "invalid type: null, expected u8 at line 1 column 15"},
            {"[]", "invalid length 0, expected struct PharmacySoftware with 1 element at line 1 column 2"},
            {R"({"default":1,"default":1})", "duplicate field `default` at line 1 column 22"},
            {"{}", "missing field `default` at line 1 column 2"},
            {"2", "invalid type: integer `2`, expected struct PharmacySoftware at line 1 column 1"},
        });
}

TEST(LegacyOptionRecords, KeysKindsAndPositionalTexts) {
  // The setting is a text, so the number 2 is refused where "2" is accepted. Skipping an unknown
  // key does not excuse broken JSON: in the last row the brace at column 24 stands where the array
  // needs a value, and the whole record fails although "search" was already read.
  check(deserialize_liberty_settings,
        {
            {R"(["2"])", R"({"search":"2"})"},
            {R"({"search":"1","extra":{"a":[]}})", R"({"search":"1"})"},
            {"[]", "invalid length 0, expected struct LibertySettings with 1 element at line 1 column 2"},
            {R"({"search":"1","search":"1"})", "duplicate field `search` at line 1 column 22"},
            {R"({"search":2})", "invalid type: integer `2`, expected a string at line 1 column 11"},
            {R"({"search":"1","extra":[})", "expected value at line 1 column 24"},
        });
  // This record has the same shape as the one above, so the rows check what differs, which is the
  // record name in the error text.
  check(deserialize_pioneer_settings,
        {
            {R"({"search":"2"})", R"({"search":"2"})"},
            {"[]", "invalid length 0, expected struct PioneerSettings with 1 element at line 1 column 2"},
        });
  // The positional order is url, user, flag, whatever order the keys have in an object. The flag
  // has no default: leaving it out fails in both forms, at the closing brace in column 28 or at
  // the closing bracket in column 9. The text "true" is not converted.
  check(deserialize_pioneer_api_settings,
        {
            {R"({"verboseLogging":true,"apiUser":"emp","apiUrl":"https://p.test"})",
             R"({"apiUrl":"https://p.test","apiUser":"emp","verboseLogging":true})"},
            {R"(["u","e",false])", R"({"apiUrl":"u","apiUser":"e","verboseLogging":false})"},
            {R"(["u","e"])", "invalid length 2, expected struct PioneerApiSettings with 3 elements at line 1 column 9"},
            {R"({"apiUrl":"u","apiUser":"e"})", "missing field `verboseLogging` at line 1 column 28"},
            {R"({"apiUrl":"u","apiUser":"e","verboseLogging":"true"})",
             R"(invalid type: string "true", expected a boolean at line 1 column 51)"},
        });
  // This field may be null or absent, and both are written as null. The array form is stricter,
  // since `[]` is refused while `[null]` is accepted. A repeated key is an error even when the
  // first value was null, so a reader has to remember that the key was seen and cannot judge by
  // the stored value.
  check(deserialize_price_level_default,
        {
            {R"({"default":"PS-1"})", R"({"default":"PS-1"})"},
            {R"({"default":null})", R"({"default":null})"},
            {"{}", R"({"default":null})"},
            {"[null]", R"({"default":null})"},
            {"[]", "invalid length 0, expected struct PriceLevelDefault with 1 element at line 1 column 2"},
            {R"({"default":null,"default":"x"})", "duplicate field `default` at line 1 column 25"},
        });
  // Both flags are required, and the one given does not imply the other. A single array element
  // fills only the first, so the array is refused with its actual length.
  check(deserialize_name_requirements,
        {
            {R"({"lastNameCheck":false,"firstNameCheck":true})", R"({"firstNameCheck":true,"lastNameCheck":false})"},
            {R"({"firstNameCheck":true})", "missing field `lastNameCheck` at line 1 column 23"},
            {"[true]", "invalid length 1, expected struct NameRequirements with 2 elements at line 1 column 6"},
        });
  // The outer "default" is required although every field inside it is optional: `{"default":{}}`
  // would be enough, but `{}` and a null are not. Errors inside the value name the inner record,
  // so a null is reported as a wrong QRFields at column 15, while an empty array names the outer
  // record. The inner record is written with all thirteen keys, as when it is read alone.
  check(deserialize_qr_code_settings,
        {
            {R"({"default":{"zip_pos":"6"}})",
             R"({"default":{"qrDelimiter":null,"first_name_pos":null,"last_name_pos":null,"full_name_pos":null,)"
             R"("phone_pos":null,"email_pos":null,"addr1_pos":null,"addr2_pos":null,"city_pos":null,)"
             R"("state_pos":null,"zip_pos":"6","company_pos":null,"identifier_pos":null}})"},
            {"{}", "missing field `default` at line 1 column 2"},
            {R"({"default":null})", "invalid type: null, expected struct QRFields at line 1 column 15"},
            {"[]", "invalid length 0, expected struct QRCodeSettings with 1 element at line 1 column 2"},
            {R"({"default":{},"default":{}})", "duplicate field `default` at line 1 column 23"},
        });
}

}  // namespace
}  // namespace ve::legacy_settings
