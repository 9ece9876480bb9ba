/*
 * Drives the JSON reader directly, one call per text, and compares the outcome as a single string:
 * either "ok" with the value or the error message with its line and column. Most tests are tables
 * handed to run, which builds a new Reader per row, makes the call under test and lets outcome
 * render the result. The exact wording and column are thus part of what is pinned, so a change to
 * either in the reader shows up here. Tests that depend on where a byte falls, or on great depth,
 * build their texts in loops or by repetition and use a Reader without the table.
 */
#include "src/json/strict_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/json/found_text.hpp"

namespace ve::json {
namespace {

// "ok <value>" or the error's full text, so one table column holds either.
template <class T>
std::string outcome(const Read<T>& read) {
  // The text carries the position as well as the message, so a row with the right message but the
  // wrong column still fails.
  if (!read) return read.error().text();
  // The branches are chosen at compile time because the last one, std::to_string, does not suit
  // every type: it takes no string, and a void result has nothing to dereference.
  if constexpr (std::is_same_v<T, std::string>) {
    return "ok " + *read;
  } else if constexpr (std::is_same_v<T, double>) {
    // std::to_string would print six fixed decimals, turning -0.0015 into "-0.001500"; the
    // shortest form keeps the digits the tables compare.
    return "ok " + shortest_float_text(*read);
  } else if constexpr (std::is_same_v<T, bool>) {
    // Without this branch a bool would be promoted to int and print as 1 or 0, the same as a
    // number.
    return *read ? "ok true" : "ok false";
  } else if constexpr (std::is_void_v<T>) {
    return "ok";
  } else {
    // Small integers are promoted to int here, so a std::uint8_t of 255 prints as "255" and not as
    // a character.
    return "ok " + std::to_string(*read);
  }
}

// One row: the raw JSON given to the reader and the string outcome must produce for it.
struct Case {
  std::string text;
  std::string expected;
};

// The callback returns a string, not a Read, so one signature serves calls with different result
// types. Each row gets its own Reader, so an error or a half-read text cannot affect the next row.
void run(const std::vector<Case>& cases, const std::function<std::string(Reader&)>& read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text belongs to the caller's table, which outlives this reader.
    Reader reader(c.text);
    EXPECT_EQ(read(reader), c.expected);
  }
}

// A whole number that misses the target type fails in one of two ways. If it still fits 64 bits it
// is an "invalid value: integer"; past that it has already become floating point and is an
// "invalid type". So 18446744073709551615, the largest unsigned 64-bit value, is named as an
// integer and the next number as 1.8446744073709552e19. Scalars are reported at their last byte,
// but a list or map before its bracket is consumed, hence column 0 for "[2]" and 2 for "  {}".
TEST(StrictReader, WholeNumbersAreTakenOnlyWhenWrittenWholeAndInRange) {
  run(
      {
          {"2", "ok 2"},
          {" -1", "ok -1"},
          {"2147483647", "ok 2147483647"},
          {"-2147483648", "ok -2147483648"},
          {"2147483648", "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
          {"-2147483649", "invalid value: integer `-2147483649`, expected i32 at line 1 column 11"},
          {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected i32 at line 1 column 20"},
          // Zero with a sign, a fraction or an exponent is floating point, whatever its value.
          {"-0", "invalid type: floating point `-0.0`, expected i32 at line 1 column 2"},
          {"2.0", "invalid type: floating point `2.0`, expected i32 at line 1 column 3"},
          {"2e0", "invalid type: floating point `2.0`, expected i32 at line 1 column 3"},
          {"1.5", "invalid type: floating point `1.5`, expected i32 at line 1 column 3"},
          {"18446744073709551616",
           "invalid type: floating point `1.8446744073709552e19`, expected i32 at line 1 column 20"},
          {"1e400", "number out of range at line 1 column 5"},
          {"1e-400", "invalid type: floating point `0.0`, expected i32 at line 1 column 6"},
          {"\"2\"", "invalid type: string \"2\", expected i32 at line 1 column 3"},
          {"null", "invalid type: null, expected i32 at line 1 column 4"},
          {"true", "invalid type: boolean `true`, expected i32 at line 1 column 4"},
          {"[2]", "invalid type: sequence, expected i32 at line 1 column 0"},
          {"  {}", "invalid type: map, expected i32 at line 1 column 2"},
          {"", "EOF while parsing a value at line 1 column 0"},
          {"x", "expected value at line 1 column 1"},
      },
      [](Reader& r) { return outcome(r.read_whole<std::int32_t>()); });
  // The limits are lopsided for i64. One above the maximum still fits an unsigned 64-bit integer
  // and is refused by value; one below the minimum fits neither signed nor unsigned and is refused
  // as floating point.
  run(
      {
          {"9223372036854775807", "ok 9223372036854775807"},
          {"-9223372036854775808", "ok -9223372036854775808"},
          {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
          {"-9223372036854775809",
           "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20"},
      },
      [](Reader& r) { return outcome(r.read_whole<std::int64_t>()); });
  // A negative number for an unsigned type is a range error, not a type error: -1 is reported the
  // same way as 256.
  run(
      {
          {"255", "ok 255"},
          {"256", "invalid value: integer `256`, expected u8 at line 1 column 3"},
          {"-1", "invalid value: integer `-1`, expected u8 at line 1 column 2"},
      },
      [](Reader& r) { return outcome(r.read_whole<std::uint8_t>()); });
}

// Two kinds of fault are kept apart. When the text ends too early the error is an EOF at the last
// byte, as "1." gives column 2; when a wrong byte follows, the error is "invalid number" at that
// byte, as "1.x" gives column 3. A leading zero ends the integer part, so in "01" the 1 is the
// byte that does not fit.
TEST(StrictReader, MalformedNumbersStopAtTheFirstByteThatDoesNotFit) {
  // The argument to read_number is the type name that appears in the error, as the quoted "2" row
  // shows.
  run(
      {
          {"01", "invalid number at line 1 column 2"},
          {"-01", "invalid number at line 1 column 3"},
          {"-", "EOF while parsing a value at line 1 column 1"},
          {"-x", "invalid number at line 1 column 2"},
          {"1.", "EOF while parsing a value at line 1 column 2"},
          {"1.x", "invalid number at line 1 column 3"},
          {"1e", "EOF while parsing a value at line 1 column 2"},
          {"1e+", "EOF while parsing a value at line 1 column 3"},
          {"1ex", "invalid number at line 1 column 3"},
          {"-1.5e-3", "ok -0.0015"},
          {"2", "ok 2.0"},  // a whole number is a number too
          {"\"2\"", "invalid type: string \"2\", expected f32 at line 1 column 3"},
      },
      [](Reader& r) { return outcome(r.read_number("f32")); });
}

// Pins where the notation switches: 0.00001 is still written out while 0.000001 becomes 1e-6, and
// 9999999999999998.0 is written out while ten to the sixteenth becomes 1e16. Written-out whole
// values keep a ".0", exponent forms do not, and negative zero keeps its sign. The last two rows
// are the smallest and largest positive finite doubles.
TEST(StrictReader, FloatingPointIsNamedInItsShortestForm) {
  struct FloatCase {
    double value;
    std::string text;
  };
  for (const auto& c : std::vector<FloatCase>{
           {2.0, "2.0"},
           {-0.0, "-0.0"},
           {0.0, "0.0"},
           {1.5, "1.5"},
           {0.1, "0.1"},
           {100.0, "100.0"},
           {0.00001, "0.00001"},
           {0.000001, "1e-6"},
           {1.5e-7, "1.5e-7"},
           {9999999999999998.0, "9999999999999998.0"},
           {1e16, "1e16"},
           {2.5e20, "2.5e20"},
           {-1.8446744073709552e19, "-1.8446744073709552e19"},
           {5e-324, "5e-324"},
           {1.7976931348623157e308, "1.7976931348623157e308"},
       }) {
    EXPECT_EQ(shortest_float_text(c.value), c.text);
  }
}

TEST(StrictReader, TextsResolveEscapesAndRefuseMalformedOnes) {
  run(
      {
          {R"("plain")", "ok plain"},
          {R"("")", "ok "},
          {R"(" keep  spaces ")", "ok  keep  spaces "},
          {R"("q\"b\\s\/\b\f\n\r\t")", "ok q\"b\\s/\b\f\n\r\t"},
          {R"("\u00e9\u20AC")", "ok \u00e9\u20ac"},
          {R"("\ud83d\ude00")", "ok \U0001F600"},
          {R"("a\u0000b")", std::string("ok a\0b", 6)},
          {"\"raw \xc3\xa9\"", "ok raw \xc3\xa9"},
          {R"("a\q")", "invalid escape at line 1 column 4"},
          {R"("\u12G4")", "invalid escape at line 1 column 6"},
          {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
          {R"("\)", "EOF while parsing a string at line 1 column 2"},
          {R"("abc)", "EOF while parsing a string at line 1 column 4"},
          {R"("\ud800")", "unexpected end of hex escape at line 1 column 8"},
          {R"("\ud800\x")", "unexpected end of hex escape at line 1 column 9"},
          {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
          {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
          {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
          // Columns count bytes: the two-byte é moves the fault one further.
          {"\"\xc3\xa9\\q\"", "invalid escape at line 1 column 5"},
          {"null", "invalid type: null, expected a string at line 1 column 4"},
          {"nul", "EOF while parsing a value at line 1 column 3"},
          {"nulx", "expected ident at line 1 column 4"},
          {"12.5", "invalid type: floating point `12.5`, expected a string at line 1 column 4"},
          {"\"\\\"\"", "ok \""},
      },
      [](Reader& r) { return outcome(r.read_text()); });
}

// Long strings are passed sixteen or eight bytes at a time: the byte that ends the
// plain run is found wherever it falls in a block, in a read and in a skip, and
// bytes above 0x7F (UTF-8), the space and DEL never stop the run.
TEST(StrictReader, EveryByteThatEndsAPlainRunIsFoundAtAnyOffset) {
  // Forty offsets cover more than two sixteen-byte blocks, so the ending byte meets each position
  // of either block size.
  for (std::size_t at = 0; at < 40; ++at) {
    SCOPED_TRACE(at);
    const std::string before(at, 'a');
    // The literal is split because a hex escape takes as many hex digits as follow: joined up,
    // \x7f would swallow the c, d, e and f after it.
    const std::string after =
        "\xc3\xa9 b\x7f"
        "cdefghij";
    // The text holds a backslash and an n; the expected value holds a real line feed, with the
    // bytes on both sides of the escape unchanged.
    const std::string escaped = "\"" + before + "\\n" + after + "\"";
    Reader unescape(escaped);
    EXPECT_EQ(outcome(unescape.read_text()), "ok " + before + "\n" + after);
    // What follows the closing quote is left unread and is no error for read_text; refusing
    // leftovers is the job of finish.
    const std::string quoted = "\"" + before + "\"" + after;
    Reader end(quoted);
    EXPECT_EQ(outcome(end.read_text()), "ok " + before);
    // Zero and 0x1F are the two ends of the refused range; the space in the tail, 0x20, is the
    // first byte beyond it.
    for (const char control : {'\0', '\x01', '\x1f'}) {
      const std::string text = "\"" + before + control + after + "\"";
      // The opening quote is column 1 and the run fills the next columns, so the control byte
      // stands at at + 2: with five letters before it, column 7.
      const std::string fault =
          "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " + std::to_string(at + 2);
      Reader read(text);
      EXPECT_EQ(outcome(read.read_text()), fault);
      Reader skip(text);
      EXPECT_EQ(outcome(skip.skip_value()), fault);
    }
    // A skip that took the escaped quote for the closing one would go on inside the tail and fail
    // to find a comma or bracket there.
    const std::string listed = "[\"" + before + "\\\"" + after + "\"]";
    Reader skip(listed);
    EXPECT_EQ(outcome(skip.skip_value()), "ok");
  }
}

// Strings are checked for UTF-8 as they are read or skipped: a malformed sequence is
// refused at its first byte wherever it falls in a block, and well-formed ones pass,
// also when they straddle the end of a block.
TEST(StrictReader, StringsThatAreNotUtf8AreRefusedAtAnyOffset) {
  // Each sequence is blamed on its first byte even when a later one is wrong: in the last entry
  // the lead byte is reported, not the quote that cuts it short.
  const std::vector<std::string> malformed = {
      "\xff",              // never a lead byte
      "\x80",              // a continuation byte alone
      "\xc3\x28",          // a lead byte without its continuation
      "\xc0\xaf",          // an overlong two-byte form
      "\xe0\x80\xaf",      // an overlong three-byte form
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xe2\x82\"",        // cut short by the closing quote
  };
  // Sequences of two, three and four bytes, nine bytes together, so moving the start makes each of
  // them cross a block end at some offset.
  const std::string well_formed = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // é € 😀
  // A short tail leaves the last bytes to the eight-byte and single-byte steps.
  for (const std::string after : {"bcdefghijklmnopqrstu", "bcdefghi"})
    for (std::size_t at = 0; at < 40; ++at) {
      SCOPED_TRACE(at);
      const std::string before(at, 'a');
      const std::string good = "\"" + before + well_formed + after + "\"";
      Reader read_good(good);
      EXPECT_EQ(outcome(read_good.read_text()), "ok " + before + well_formed + after);
      // The same bytes serve as key and as value, so one skip covers both places where a string
      // can stand.
      const std::string member = "{\"" + before + well_formed + "\":" + good + "}";
      Reader skip_good(member);
      EXPECT_EQ(outcome(skip_good.skip_value()), "ok");
      for (const auto& bad : malformed) {
        SCOPED_TRACE(bad);
        const std::string text = "\"" + before + bad + after + "\"";
        const std::string fault = "invalid UTF-8 in a string at line 1 column " + std::to_string(at + 2);
        Reader read(text);
        EXPECT_EQ(outcome(read.read_text()), fault);
        Reader skip(text);
        EXPECT_EQ(outcome(skip.skip_value()), fault);
        // As a key the string has a brace before it, which moves the expected column from at + 2
        // to at + 3.
        const std::string keyed = "{" + text + ":1}";
        Reader skip_key(keyed);
        EXPECT_EQ(outcome(skip_key.skip_value()),
                  "invalid UTF-8 in a string at line 1 column " + std::to_string(at + 3));
      }
    }
}

// The value is unescaped on reading, so naming it must escape the quote, backslash and line feed
// again or the message would break over two lines. Only message is compared, which has no
// position.
TEST(StrictReader, FoundStringsStayOnOneLine) {
  Reader reader("\"a\\\"b\\\\c\\nd\"");
  EXPECT_EQ(reader.invalid_type("i32").message, R"(invalid type: string "a\"b\\c\nd", expected i32)");
}

// Numbers, null and the quoted word are read as what they are and then refused by type; a broken
// literal is a syntax error at the first wrong byte.
TEST(StrictReader, FlagsAreTheTwoLiteralsOnly) {
  run(
      {
          {"true", "ok true"},
          {" false", "ok false"},
          {"tru", "EOF while parsing a value at line 1 column 3"},
          {"trux", "expected ident at line 1 column 4"},
          {"\"true\"", "invalid type: string \"true\", expected a boolean at line 1 column 6"},
          {"1", "invalid type: integer `1`, expected a boolean at line 1 column 1"},
          {"null", "invalid type: null, expected a boolean at line 1 column 4"},
      },
      [](Reader& r) { return outcome(r.read_flag()); });
}

TEST(StrictReader, PositionsCountLineFeedsAndTheBytesOfTheirLine) {
  run(
      {
          {"\n\n  x", "expected value at line 3 column 3"},
          {"\r\n\t\"a\\q\"", "invalid escape at line 2 column 5"},
          {"\n", "EOF while parsing a value at line 1 column 1"},  // the point is the line feed itself
          // A byte-order mark is no white space.
          {"\xef\xbb\xbf\"a\"", "expected value at line 1 column 1"},
      },
      [](Reader& r) { return outcome(r.read_text()); });
}

// Skipping is looser than reading where a value would have to be built: lone surrogates and 1e400
// pass here, though read_text and read_number refuse them. Grammar, hex digits and control
// characters are still checked. A comma before a closing bracket is worded differently here than
// by close_array: "[1,]" lacks a value at column 4.
TEST(StrictReader, SkippedValuesAreCheckedForSyntaxOnly) {
  run(
      {
          {R"({"a":[1,{"b":null}],"c":"\ud800","d":-0,"e":1e400,"f":true})", "ok"},
          {R"("\udc00\u12aB")", "ok"},
          {"[[], {}, [{}], \"x\"]", "ok"},
          {"[1,]", "expected value at line 1 column 4"},
          {"[,1]", "expected value at line 1 column 2"},
          {R"({"a":1,})", "key must be a string at line 1 column 8"},
          {"{,}", "key must be a string at line 1 column 2"},
          {R"({"a"})", "expected `:` at line 1 column 5"},
          {"[1 2]", "expected `,` or `]` at line 1 column 4"},
          {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
          {"[1}", "expected `,` or `]` at line 1 column 3"},
          {"[", "EOF while parsing a list at line 1 column 1"},
          {"{", "EOF while parsing an object at line 1 column 1"},
          {"[1,", "EOF while parsing a value at line 1 column 3"},
          {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
          {R"({"a")", "EOF while parsing an object at line 1 column 4"},
          {R"({"a":1,)", "EOF while parsing an object at line 1 column 7"},
          {R"(["\x"])", "invalid escape at line 1 column 4"},
          {R"(["\u12"])", "invalid escape at line 1 column 7"},
          {"[tru]", "expected ident at line 1 column 5"},
          {"[01]", "invalid number at line 1 column 3"},
          {"[\"a\nb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
          {"]", "expected value at line 1 column 1"},
      },
      [](Reader& r) { return outcome(r.skip_value()); });
}

// One call frame per level could exhaust the stack at this depth, so the skip has to track its
// open brackets in some other way.
TEST(StrictReader, DeepNestingIsSkippedWithoutRecursion) {
  constexpr std::size_t kDepth = 100'000;
  const std::string closed = std::string(kDepth, '[') + std::string(kDepth, ']');
  Reader whole(closed);
  EXPECT_TRUE(whole.skip_value());
  // Success alone would not show that the last bracket was consumed; the offset must be all
  // 200,000 bytes.
  EXPECT_EQ(whole.offset(), closed.size());

  // An object needs a key first, so the second brace is already the fault and the depth is never
  // reached.
  const std::string open(kDepth, '{');
  Reader broken(open);
  EXPECT_EQ(outcome(broken.skip_value()), "key must be a string at line 1 column 2");
  // Nested lists are valid up to the end of the text, so this one does go all the way down and
  // fails at its last byte.
  const std::string lists(kDepth, '[');
  Reader unclosed(lists);
  EXPECT_EQ(outcome(unclosed.skip_value()), "EOF while parsing a list at line 1 column 100000");
}

TEST(StrictReader, EndChecksAfterARecord) {
  // Each text stands where a record's members or elements have just been read.
  run(
      {
          {" }", "ok"},
          {"", "EOF while parsing an object at line 1 column 0"},
          {",}", "trailing comma at line 1 column 1"},
          {"x", "trailing characters at line 1 column 1"},
      },
      [](Reader& r) { return outcome(r.close_object()); });
  // A trailing comma is placed differently in the two forms: for an object at the comma, column 1
  // of ",}", for a list at the bracket, column 4 of " , ]". A comma with nothing after it counts
  // as trailing characters, not as an early end.
  run(
      {
          {"]", "ok"},
          {"", "EOF while parsing a list at line 1 column 0"},
          {" , ]", "trailing comma at line 1 column 4"},
          {", 7]", "trailing characters at line 1 column 3"},
          {",", "trailing characters at line 1 column 1"},
          {"7", "trailing characters at line 1 column 1"},
      },
      [](Reader& r) { return outcome(r.close_array()); });
  // After the outermost value just white space may remain; a stray closing brace is as much an
  // error as a letter.
  run(
      {
          {" \t\r\n", "ok"},
          {"  x", "trailing characters at line 1 column 3"},
          {"\n}", "trailing characters at line 2 column 1"},
      },
      [](Reader& r) { return outcome(r.finish()); });
}

}  // namespace
}  // namespace ve::json
