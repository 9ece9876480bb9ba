// The tray application's records: the lenient flag and number readers, the three
// renamed keys and the required keys of each file.
#include "src/legacy_settings/tray_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/legacy_settings/lenient_values.hpp"
#include "tests/legacy_settings/record_outcome.hpp"

namespace ve::legacy_settings {
namespace {

using testing::outcome;
using testing::RecordCase;

// The parser is passed as a plain function pointer, from which T is deduced. Unlike a record
// reader, it takes the whole text itself, so trailing characters are its own error to report.
template <class T>
void check(json::Read<T> (*parse)(std::string_view), const std::vector<RecordCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome(parse(c.input)), c.expected);
  }
}

// "newLine" inside an otherwise minimal softwareData.json; the written flag or the error.
std::string new_line(const std::string& value) {
  // The text before the value is 30 characters long, so the value starts at column 31. A value of
  // n characters ends at column 30 + n, which is how the expected columns of the flag cases are
  // found.
  auto settings = parse_tray_settings(R"({"softwareTpye":"2","newLine":)" + value + "}");
  if (!settings) return settings.error().text();
  return settings->new_line ? "true" : "false";
}

// "CompRxCron" inside an otherwise complete Default.json.
std::string poll_interval(const std::string& value) {
  // Here 51 characters precede the value, so it starts at column 52. The three other keys are
  // required, and leaving one out would hide the result under a missing field error.
  auto defaults = parse_tray_defaults(R"({"price":"p","text":"t","daysCheck":7,"CompRxCron":)" + value + "}");
  if (!defaults) return defaults.error().text();
  return std::to_string(defaults->comp_rx_cron);
}

TEST(LegacyTrayLenientValues, FlagsFromBooleansOrTheirWords) {
  // The words match in any letter case but are not trimmed, so " true" is refused. An empty text
  // counts as false, while null does not. Arrays and objects are read to their end before they are
  // refused: `[true]` takes columns 31 to 36 and is reported at 36.
  const std::vector<RecordCase> cases = {
      {"true", "true"},
      {"false", "false"},
      {R"("TRUE")", "true"},
      {R"("False")", "false"},
      {R"("")", "false"},
      {R"("yes")", "expected 'true' or 'false', got 'yes' at line 1 column 35"},
      {R"(" true")", "expected 'true' or 'false', got ' true' at line 1 column 37"},
      {"null", "expected bool or string at line 1 column 34"},
      {"1", "expected bool or string at line 1 column 31"},
      {R"([true])", "expected bool or string at line 1 column 36"},
      {R"({"a":1})", "expected bool or string at line 1 column 37"},
      {R"("\ud800")", "unexpected end of hex escape at line 1 column 38"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(new_line(c.input), c.expected);
  }
}

TEST(LegacyTrayLenientValues, NumbersKeepTheirLowThirtyTwoBitsAndTextsMustBeI32) {
  // A JSON integer must fit in 64 signed bits and is then cut to its low 32. 4294967297 is 2^32 +
  // 1 and gives 1; 2147483648 is 2^31 and becomes the lowest negative value; the largest 64-bit
  // integer has all low bits set and gives -1. One more than that is no longer accepted as an
  // integer. A number in quotes is range checked instead, so "2147483648" is an error where the
  // bare number wraps.
  const std::vector<RecordCase> cases = {
      {"15", "15"},
      {"-3", "-3"},
      {R"("12")", "12"},
      {R"("+7")", "7"},
      {R"("-2147483648")", "-2147483648"},
      {"4294967297", "1"},
      {"2147483648", "-2147483648"},
      {"-9223372036854775808", "0"},
      {"9223372036854775807", "-1"},
      {"9223372036854775808", "expected integer at line 1 column 70"},
      {"1.5", "expected integer at line 1 column 54"},
      {"1e2", "expected integer at line 1 column 54"},
      {"-0", "expected integer at line 1 column 53"},
      {R"(" 7")", "cannot parse ' 7' as i32 at line 1 column 55"},
      {R"("2147483648")", "cannot parse '2147483648' as i32 at line 1 column 63"},
      {R"("+")", "cannot parse '+' as i32 at line 1 column 54"},
      {R"("1.0")", "cannot parse '1.0' as i32 at line 1 column 56"},
      {"true", "expected number or string at line 1 column 55"},
      {"null", "expected number or string at line 1 column 55"},
      {"[1]", "expected number or string at line 1 column 54"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(poll_interval(c.input), c.expected);
  }
}

TEST(LegacyTrayRecords, RenamedKeysAndDefaultsOfTheMainFile) {
  // The keys read and the keys written differ. "softwareTpye" is read and "softwareType" written,
  // so a written record does not read back: the second spelling is an unknown key and the required
  // one is reported missing. The prime paths are read only with a capital P, which is why the
  // lower-case "primeImportFilePath":"no" is skipped and "C:\\in" survives. A short array is
  // allowed here, the remaining fields taking their defaults, but an empty one lacks the required
  // first field.
  check(parse_tray_settings,
        {
            {R"({"softwareTpye":"2"})",
             R"({"softwareType":"2","filePath":"","systemFilePath":"","primeImportFilePath":"",)"
             R"("primeExportFilePath":"","apiUrl":"","apiToken":"","newLine":false,"defaults":null,)"
             R"("location":null,"printer":null})"},
            {R"({"apiToken":"tok","PrimeExportFilePath":"C:\\out","PrimeImportFilePath":"C:\\in","softwareTpye":"1",)"
             R"("filePath":"f","systemFilePath":"s","apiUrl":"https://c","newLine":"TRUE","primeImportFilePath":"no",)"
             R"("defaults":null,"printer":{"printerType":"t","printSize":"s","printer":"p"}})",
             R"({"softwareType":"1","filePath":"f","systemFilePath":"s","primeImportFilePath":"C:\\in",)"
             R"("primeExportFilePath":"C:\\out","apiUrl":"https://c","apiToken":"tok","newLine":true,"defaults":null,)"
             R"("location":null,"printer":{"printerType":"t","printSize":"s","printer":"p"}})"},
            {R"(["2","f"])", R"({"softwareType":"2","filePath":"f","systemFilePath":"","primeImportFilePath":"",)"
                             R"("primeExportFilePath":"","apiUrl":"","apiToken":"","newLine":false,"defaults":null,)"
                             R"("location":null,"printer":null})"},
            {"{}", "missing field `softwareTpye` at line 1 column 2"},
            {R"({"softwareType":"2"})", "missing field `softwareTpye` at line 1 column 20"},
            {"[]", "invalid length 0, expected struct OldLumoTraySettings with 11 elements at line 1 column 2"},
            {R"({"softwareTpye":2})", "invalid type: integer `2`, expected a string at line 1 column 17"},
            {R"({"softwareTpye":"2","location":{}})", "missing field `company` at line 1 column 33"},
            {R"({"softwareTpye":"2","defaults":{"price":"p","CompRxCron":"x","daysCheck":1,"text":"t"}})",
             "cannot parse 'x' as i32 at line 1 column 60"},
            {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
            {R"({"softwareTpye":"2"} {})", "trailing characters at line 1 column 22"},
        });
}

TEST(LegacyTrayRecords, TheSmallFilesNeedEveryKey) {
  // The lenient number reader serves "daysCheck" as well, so "3" in quotes is written as 3. Key
  // names stay case sensitive: "compRxCron" is skipped as unknown, and the lack of "CompRxCron"
  // shows only at the closing brace, column 53.
  check(parse_tray_defaults, {
                                 {R"({"text":"Same Day","daysCheck":"3","CompRxCron":15,"price":"PL-1"})",
                                  R"({"price":"PL-1","CompRxCron":15,"daysCheck":3,"text":"Same Day"})"},
                                 {"{}", "missing field `price` at line 1 column 2"},
                                 {R"({"price":"p","compRxCron":1,"daysCheck":1,"text":"t"})",
                                  "missing field `CompRxCron` at line 1 column 53"},
                             });
  // The input has its keys in reverse, yet the output keeps the record's fixed order. Dropping
  // "zip" alone is enough to refuse the file, since no default is filled in as the main file does
  // for its paths.
  check(parse_tray_location,
        {
            {R"({"phone":"8","contact":"7","zip":"6","state":"5","city":"4","suite":"3","address":"2","company":"1"})",
             R"({"company":"1","address":"2","suite":"3","city":"4","state":"5","zip":"6","contact":"7","phone":"8"})"},
            {R"({"company":"1","address":"2","suite":"3","city":"4","state":"5","contact":"7","phone":"8"})",
             "missing field `zip` at line 1 column 90"},
        });
  // An unknown key may hold any kind of value, here an array, but a null does not stand for an
  // empty text in a required field.
  check(parse_tray_printer, {
                                {R"({"printer":"Zebra","printSize":"4x6","printerType":"thermal","x":[]})",
                                 R"({"printerType":"thermal","printSize":"4x6","printer":"Zebra"})"},
                                {R"({"printerType":"t","printSize":"s","printer":null})",
                                 "invalid type: null, expected a string at line 1 column 49"},
                            });
}

}  // namespace
}  // namespace ve::legacy_settings
