// The custom database's column mapping and its table references.
#include "src/legacy_settings/custom_db_mapping.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/legacy_settings/record_outcome.hpp"

namespace ve::legacy_settings {
namespace {

using testing::read_whole;

// A written mapping: the two tables, then the 20 column fields in table order
// (null past the end of `columns`).
std::string mapping(const std::string& first, const std::string& second, const std::vector<std::string>& columns) {
  // The position in this list is the position in `columns`, and it is also the order in which the
  // fields are written. A key moved here shifts the meaning of each column list below.
  static const char* kKeys[] = {"primarySearch",
                                "secondarySearch",
                                "firstNameColumn",
                                "lastNameColumn",
                                "addressColumn1",
                                "addressColumn2",
                                "addressColumn3",
                                "cityColumn",
                                "stateColumn",
                                "zipColumn",
                                "phoneNumberColumn",
                                "areaCodeColumn",
                                "emailColumn",
                                "companyColumn",
                                "instructionsColumn",
                                "descriptionsColumn",
                                "signatureRequiredColumn",
                                "needsRefrigerationColumn",
                                "referenceColumn",
                                "trackingNumberColumn"};
  // Both tables and the entries of `columns` are pasted as finished JSON, so a string has to bring
  // its own quotes and a missing table is the word null.
  std::string out = R"({"table":)" + first + R"(,"insertTable":)" + second;
  // The bound has to equal the number of keys above. Short lists are filled up with null, so a
  // case names columns just up to the last one it sets.
  for (std::size_t i = 0; i < 20; ++i)
    out += ",\"" + std::string(kKeys[i]) + "\":" + (i < columns.size() ? columns[i] : "null");
  return out + "}";
}

TEST(LegacyCustomDbMapping, EveryFieldOptionalAndWrittenInTableOrder) {
  // An empty object and an explicit null give this same text, as does a key in the wrong case:
  // "CityColumn" is an unknown key and is ignored.
  const std::string all_null = mapping("null", "null", {});
  // The input gives areaCodeColumn before phoneNumberColumn, yet the output has phone at position
  // 10 and area code at 11. An empty string stays "" and does not become null. Both the mapping
  // and a table reference may also be arrays: the elements fill the fields in order, scheme before
  // table, and in the mapping the fields left over are null.
  const std::vector<testing::RecordCase> cases = {
      {"{}", all_null},
      {R"({"table":null})", all_null},
      {R"({"CityColumn":"c"})", all_null},
      {R"({"firstNameColumn":"","areaCodeColumn":"ac","phoneNumberColumn":"pn"})",
       mapping(
           "null", "null",
           {"null", "null", R"("")", "null", "null", "null", "null", "null", "null", "null", R"("pn")", R"("ac")"})},
      {R"({"table":{"table":"Customers","scheme":"dbo","note":1},"insertTable":["dbo","Shipments"]})",
       mapping(R"({"scheme":"dbo","table":"Customers"})", R"({"scheme":"dbo","table":"Shipments"})", {})},
      {R"([{"scheme":"s","table":"t"},null,"id","alt","first"])",
       mapping(R"({"scheme":"s","table":"t"})", "null", {R"("id")", R"("alt")", R"("first")"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // read_whole gives the written record on success and the error text on failure, so one
    // comparison serves both this test and the refusals below.
    EXPECT_EQ(read_whole(deserialize_custom_db_mapping_settings, c.input), c.expected);
  }
}

// A table may be null or absent as a whole, but once it is given, both scheme and table must be
// there as strings.
TEST(LegacyCustomDbMapping, RefusalsOfTheMappingAndOfItsTables) {
  // The record has 22 fields, 2 tables and 20 columns, so the 23rd element is one too many. The
  // first 22 end at column 110, the comma is column 111, and the extra null starts at column 112,
  // where the error is reported.
  std::string array23 = "[";
  for (int i = 0; i < 23; ++i) array23 += i ? ",null" : "null";
  array23 += "]";
  // The columns show when a fault is noticed. A missing field is reported at the closing brace of
  // its own object, column 22 in the first case. A repeated key is reported at the end of the
  // second key, column 31 for scheme, before its value is read, so an equal value does not help. A
  // short array is reported at its closing bracket.
  const std::vector<testing::RecordCase> cases = {
      {R"({"table":{"table":"t"}})", "missing field `scheme` at line 1 column 22"},
      {R"({"table":{"schema":"dbo","table":"t"}})", "missing field `scheme` at line 1 column 37"},
      {R"({"table":{"scheme":"dbo"}})", "missing field `table` at line 1 column 25"},
      {R"({"table":{"scheme":null,"table":"t"}})", "invalid type: null, expected a string at line 1 column 23"},
      {R"({"table":{"scheme":"a","scheme":"a","table":"t"}})", "duplicate field `scheme` at line 1 column 31"},
      {R"({"table":[]})", "invalid length 0, expected struct DbTableRef with 2 elements at line 1 column 11"},
      {R"({"table":["dbo"]})", "invalid length 1, expected struct DbTableRef with 2 elements at line 1 column 16"},
      {R"({"table":["dbo","t","x"]})", "trailing characters at line 1 column 21"},
      {R"({"table":"dbo.t"})", R"(invalid type: string "dbo.t", expected struct DbTableRef at line 1 column 16)"},
      {R"({"zipColumn":5})", "invalid type: integer `5`, expected a string at line 1 column 14"},
      {R"({"cityColumn":"c","cityColumn":"c"})", "duplicate field `cityColumn` at line 1 column 30"},
      {R"("Customers")",
       R"(invalid type: string "Customers", expected struct CustomDbMappingSettings at line 1 column 11)"},
      {array23, "trailing characters at line 1 column 112"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_whole(deserialize_custom_db_mapping_settings, c.input), c.expected);
  }
}

}  // namespace
}  // namespace ve::legacy_settings
