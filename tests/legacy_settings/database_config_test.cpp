// The untagged database connection: SQL Server tried first, then the SFTP folder,
// each on the value read whole; and the depth bound of that read.
#include "src/legacy_settings/database_config.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/legacy_settings/record_outcome.hpp"

namespace ve::legacy_settings {
namespace {

using testing::read_whole;

constexpr std::string_view kNoVariant = "data did not match any variant of untagged enum DatabaseConfig";

// Columns count from 1, so the length of a one-line input is the column of its last character.
std::string no_variant_at(std::size_t column) {
  return std::string(kNoVariant) + " at line 1 column " + std::to_string(column);
}

// The shape chosen is not named in the output: the record is written without a tag, and the keys
// of the other shape do not appear.
TEST(LegacyDatabaseConfig, TheFirstShapeThatFitsIsWrittenBareAndAlone) {
  // A missing instance is written as "", and unknown keys are dropped, "Host" among them because
  // keys are compared by case. The last case shows that nested unknown values are read through and
  // left out.
  const std::vector<testing::RecordCase> cases = {
      {R"({"host":"srv","port":"1433","database":"rx","user":"sa"})",
       R"({"host":"srv","port":"1433","instance":"","database":"rx","user":"sa"})"},
      {R"({"user":"sa","instance":"SQLEXPRESS","Host":"x","database":"rx","port":"1","host":"h"})",
       R"({"host":"h","port":"1","instance":"SQLEXPRESS","database":"rx","user":"sa"})"},
      {R"({"server":"srv","port":"22","user":"rx","folder":"/in","verboseLogging":false})",
       R"({"server":"srv","port":"22","user":"rx","folder":"/in","verboseLogging":false})"},
      // Both shapes present: SQL Server wins and the folder keys are dropped.
      {R"({"host":"h","port":"1","database":"d","user":"u","server":"s","folder":"/f","verboseLogging":true})",
       R"({"host":"h","port":"1","instance":"","database":"d","user":"u"})"},
      // A repeated host fails SQL Server only; the folder shape may still fit.
      {R"({"host":"h","host":"h","server":"s","port":"2","user":"u","folder":"/f","verboseLogging":true})",
       R"({"server":"s","port":"2","user":"u","folder":"/f","verboseLogging":true})"},
      {R"({"host":"h","port":"1","database":"d","user":"u","extra":[[{"x":[null]}]]})",
       R"({"host":"h","port":"1","instance":"","database":"d","user":"u"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_whole(deserialize_database_config, c.input), c.expected);
  }
}

// The text does not tell which field failed in which shape, so one expected message serves a wrong
// type, a missing key and a repeated key alike.
TEST(LegacyDatabaseConfig, AValueThatFitsNeitherShapeHasOneText) {
  // Some of these miss narrowly. An instance may be absent but not null, a port has to be a
  // string, and "true" in quotes is not a boolean. The five-element array fits neither shape,
  // although the column mapping does take arrays.
  for (const std::string input : {
           R"({"host":"srv","port":1433,"database":"rx","user":"sa"})",
           R"({"host":"h","port":"1","instance":null,"database":"d","user":"u"})",
           R"({"server":"s","port":"2","user":"u","folder":"/f","verboseLogging":"true"})",
           R"({"host":"h","host":"h","port":"1","database":"d","user":"u"})",
           R"({"Host":"h","port":"1","database":"d","user":"u"})",
           R"({})",
           R"(["h","1","","d","u"])",
           R"("srv")",
           R"(null)",
       }) {
    SCOPED_TRACE(input);
    // The shapes are tried after the value has been read to its end, so the error stands at the
    // last character whichever field was at fault.
    EXPECT_EQ(read_whole(deserialize_database_config, input), no_variant_at(input.size()));
  }
}

// A value that is not well formed gets the reader's own message and position, and the shapes are
// not tried.
TEST(LegacyDatabaseConfig, SyntaxFaultsInsideTheValueComeFirst) {
  // The comma is column 12; the fault is noticed at the brace after it, column 13.
  EXPECT_EQ(read_whole(deserialize_database_config, R"({"host":"h",})"), "trailing comma at line 1 column 13");
  EXPECT_EQ(read_whole(deserialize_database_config, R"({"host":"\ud800"})"),
            "unexpected end of hex escape at line 1 column 16");
  // As a number this port would fit neither shape, but 1e999 is too large for a double and fails
  // already while being read.
  EXPECT_EQ(read_whole(deserialize_database_config, R"({"port":1e999})"), "number out of range at line 1 column 13");
  EXPECT_EQ(read_whole(deserialize_database_config, R"({"host")"), "EOF while parsing an object at line 1 column 7");
}

// The value stands one level below the file's top; 127 levels in all are read.
TEST(LegacyDatabaseConfig, NestingStopsAtTheHundredTwentyEighthLevel) {
  // nested(2) gives [[]]: as many opening as closing brackets, so the depth is the sole thing that
  // differs between the cases.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string at_limit = R"({"x":)" + nested(125) + "}";  // the object is level 2, the arrays 3 to 127
  EXPECT_EQ(read_whole(deserialize_database_config, at_limit), no_variant_at(at_limit.size()));
  // One array more than the limit. The object opens within the first five characters and the 126th
  // bracket is column 5 + 126 = 131, which would be level 128.
  const std::string over = R"({"x":)" + nested(126) + "}";
  EXPECT_EQ(read_whole(deserialize_database_config, over), "recursion limit exceeded at line 1 column 131");
  // Here the first bracket is level 2 itself, so level 128 is reached at column 127. The reader
  // has to stop there; a recursive one without a bound would go a million calls deep.
  EXPECT_EQ(read_whole(deserialize_database_config, std::string(1'000'000, '[')),
            "recursion limit exceeded at line 1 column 127");
}

}  // namespace
}  // namespace ve::legacy_settings
