// The reading rules both order records share, each line read as a PrimeRx and as a
// ComputerRx record. `Description` is a text, `Refrigerated` a flag, `Status` a
// 32-bit number in PrimeRx lines and a 64-bit one in ComputerRx lines, X unknown.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/legacy/computer_rx_order_record.hpp"
#include "src/legacy/prime_rx_order_record.hpp"
#include "tests/legacy/order_record_checks.hpp"

namespace ve::legacy {
namespace {

using testing::outcome;

// One line and what both readers must make of it. The second text is filled in only where the two
// records part, as with a bad `Status`, whose error names i32 for one and i64 for the other.
struct Case {
  std::string line;
  std::string prime;     // "ok" or the error's text
  std::string computer;  // the same when empty
  std::function<void(LegacyOrderFields&)> fields = [](LegacyOrderFields&) {};
  // Held apart from `fields`, which sees only the shared part, and 64 bits wide so that 3000000000
  // can be expected of the ComputerRx record.
  std::int64_t status = 0;
};

// Compares the outcome text first, then the shared part and the status separately: the cast to
// LegacyOrderFields leaves out whatever belongs to one record alone. The expected values are set
// on a fresh record, so a value landing in the wrong shared field fails too.
template <class R>
void expect_outcome(const Case& c, const json::Read<R>& read, const std::string& expected) {
  EXPECT_EQ(outcome(read), expected);
  // EXPECT_EQ does not end the function, and a failed read holds no record to look into, even when
  // the failure was the expected one.
  if (!read) return;
  R record;
  c.fields(record);
  EXPECT_TRUE(static_cast<const LegacyOrderFields&>(*read) == static_cast<const LegacyOrderFields&>(record));
  EXPECT_EQ(read->status, c.status);
}

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    expect_outcome(c, json_parse_legacy_prime_rx_order(c.line), c.prime);
    // An empty text falls back to the PrimeRx one. With `Status` 3000000000 the PrimeRx read ends
    // in an error, so the row's status is compared only here.
    expect_outcome(c, json_parse_legacy_computer_rx_order(c.line), c.computer.empty() ? c.prime : c.computer);
  }
}

const auto description_d = [](LegacyOrderFields& f) { f.description = "d"; };

// Skipping a value still checks its syntax. A comma before `}` inside a skipped object reads as a
// bad key, not as the trailing comma reported for the record itself, and a raw tab in a skipped
// string is refused at its own byte, column 8.
TEST(LegacyOrderLineRules, KeysAreExactAndUnknownOnesAreSkippedWhole) {
  run({
      {"{}", "ok"},
      {"{ }", "ok"},
      {R"({"X":1,"X":[{}]})", "ok"},
      // Inside a skipped value a lone surrogate and -0 pass, and X may repeat.
      {R"({"X":{"a":[1,{"b":null}],"c":"\ud800"},"Description":"d","X":-0})", "ok", "", description_d},
      {R"({"Descr\u0069ption":"d"})", "ok", "", description_d},
      {R"({"description":"d","Description ":"d"," Description":"d"})", "ok"},
      {R"({"X":[1,]})", "expected value at line 1 column 9"},
      {R"({"X":{"a":1,}})", "key must be a string at line 1 column 13"},
      {"{\"X\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
  });
}

// The point depends on what follows the second key. In the first row that key ends at column 32
// and the colon comes next, so 32 is reported; in the spaced row the blank after the key is
// already passed, which gives 38 with the colon at 39.
TEST(LegacyOrderLineRules, ARepeatedKeyFailsBeforeItsValue) {
  run({
      {R"({"Description":"a","Description":"a"})", "duplicate field `Description` at line 1 column 32"},
      {R"({ "Description" : "a" , "Description" : "b" })", "duplicate field `Description` at line 1 column 38"},
      // Caught before the missing colon, and the `}` right after it is taken first.
      {R"({"Description":"a","Description"})", "duplicate field `Description` at line 1 column 33"},
      // The first fault from the left is the one reported.
      {R"({"Description":"a","Description":5})", "duplicate field `Description` at line 1 column 32"},
      {R"({"Refrigerated":1,"Refrigerated":true})",
       "invalid type: integer `1`, expected a boolean at line 1 column 17"},
      {R"({"Refrigerated":null,"Refrigerated":true})", "invalid type: null, expected a boolean at line 1 column 20"},
  });
}

// A scalar is refused at its last byte, an array before its bracket is consumed, so a blank after
// the colon moves the column from 15 to 16. A whole number must be written as one: 2.0 is refused,
// and -0 counts as floating point. An integer that is merely too large for 32 bits is an invalid
// value, not an invalid type.
TEST(LegacyOrderLineRules, ValuesMustBeOfTheirFieldsKind) {
  run({
      {R"({"Description":null})", "invalid type: null, expected a string at line 1 column 19"},
      {R"({"Description":[1,2]})", "invalid type: sequence, expected a string at line 1 column 15"},
      {R"({"Description": [1,2]})", "invalid type: sequence, expected a string at line 1 column 16"},
      {R"({"Description":"a\tb"})", "ok", "", [](LegacyOrderFields& f) { f.description = "a\tb"; }},
      {R"({"Refrigerated":1})", "invalid type: integer `1`, expected a boolean at line 1 column 17"},
      {R"({"Refrigerated":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 22)"},
      {R"({"Refrigerated":tru})", "expected ident at line 1 column 20"},
      {R"({"Refrigerated":true})", "ok", "", [](LegacyOrderFields& f) { f.refrigerated = true; }},
      {R"({"Status":"2"})", R"(invalid type: string "2", expected i32 at line 1 column 13)",
       R"(invalid type: string "2", expected i64 at line 1 column 13)"},
      {R"({"Status":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 13",
       "invalid type: floating point `1.5`, expected i64 at line 1 column 13"},
      {R"({"Status":-0})", "invalid type: floating point `-0.0`, expected i32 at line 1 column 12",
       "invalid type: floating point `-0.0`, expected i64 at line 1 column 12"},
      {R"({"Status":2.0})", "invalid type: floating point `2.0`, expected i32 at line 1 column 13",
       "invalid type: floating point `2.0`, expected i64 at line 1 column 13"},
      {R"({"Status":3000000000})", "invalid value: integer `3000000000`, expected i32 at line 1 column 20", "ok",
       [](LegacyOrderFields&) {}, 3000000000},
      {R"({"Status":-2147483648})", "ok", "", [](LegacyOrderFields&) {}, -2147483648LL},
      {R"({"Status":1e400})", "number out of range at line 1 column 15"},
      {R"({"Status":01})", "invalid number at line 1 column 12"},
  });
}

TEST(LegacyOrderLineRules, ObjectSyntaxFaultsKeepTheReadersTexts) {
  run({
      {R"({"Description":"a",})", "trailing comma at line 1 column 20"},
      // Columns count bytes: é takes two.
      {"{\"Description\":\"\xc3\xa9\",}", "trailing comma at line 1 column 21"},
      {R"({"Description":"a" "Notes":"b"})", "expected `,` or `}` at line 1 column 20"},
      {R"({"Description" "a"})", "expected `:` at line 1 column 16"},
      {R"({"Description")", "EOF while parsing an object at line 1 column 14"},
      {R"({"Description":"a")", "EOF while parsing an object at line 1 column 18"},
      {R"({"Description":"a",)", "EOF while parsing a value at line 1 column 19"},
      {R"({"Description":)", "EOF while parsing a value at line 1 column 15"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{5:1}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {R"({"Description":"a\q"})", "invalid escape at line 1 column 19"},
      {R"({"Description":"\ud800"})", "unexpected end of hex escape at line 1 column 23"},
      {R"({"Description":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 22"},
      {R"({"Description":"\ud83d\ude00"})", "ok", "", [](LegacyOrderFields& f) { f.description = "\U0001F600"; }},
  });
}

}  // namespace
}  // namespace ve::legacy
