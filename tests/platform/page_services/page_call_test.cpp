/*
 * Checks how the arguments of a page call are read and how their rejections are worded. The first
 * test describes the same JSON text twice, once through invalid_type on the parsed value and once
 * through the strict reader, and expects one sentence from both. The second runs a table of
 * argument values through the PageArgs accessors. There shown() turns a value or an error into one
 * string, and bad() builds the expected rejection, so each row needs a single expected outcome.
 */
#include "src/platform/page_services/page_call.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/json/strict_reader.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;

// json_text is a complete JSON document; found is only the part of the message between "invalid
// type: " and ", expected".
struct Described {
  std::string json_text;
  std::string found;
};

// A wrong value in a page call reads as the same value does in a settings file or
// a legacy record: the page, the log and the user see one wording.
TEST(PageArgs, NamesAWrongValueAsTheStrictReaderDoes) {
  const Described cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"0", "integer `0`"},
      {"-5", "integer `-5`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      // Whole numbers beyond 64 bits are read as doubles.
      {"18446744073709551616", "floating point `1.8446744073709552e19`"},
      {"-9223372036854775809", "floating point `-9.223372036854776e18`"},
      {"2.0", "floating point `2.0`"},
      {"2e0", "floating point `2.0`"},
      {"1.5", "floating point `1.5`"},
      {"1e15", "floating point `1000000000000000.0`"},
      {"1e16", "floating point `1e16`"},
      {"0.00001", "floating point `0.00001`"},
      {"1.5e-7", "floating point `1.5e-7`"},
      {"-2.5e20", "floating point `-2.5e20`"},
      {R"("a\"b\\c")", R"(string "a\"b\\c")"},
      {R"("tab\tline\nNUL\u0000")", R"(string "tab\tline\nNUL\0")"},
      {R"("\u0001\u001b\u007f\u0085")", R"(string "\u{1}\u{1b}\u{7f}\u{85}")"},
      {R"("Zoë € 😀")", R"(string "Zoë € 😀")"},
      {"[]", "sequence"},
      {"[1,\"a\"]", "sequence"},
      {"{}", "map"},
      {R"({"a":[1]})", "map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json_text);
    const std::string expected = "invalid type: " + c.found + ", expected u8";
    EXPECT_EQ(invalid_type(json::parse(c.json_text), "u8"), expected);
    // The reader is asked before it has consumed anything, so it describes the value ahead of it
    // from the raw text, whereas the call above gets a value that is already parsed.
    ve::json::Reader reader(c.json_text);
    EXPECT_EQ(reader.invalid_type("u8").message, expected);
  }
}

// One row of the table: read calls a single accessor with a fixed key on the arguments parsed from
// args.
struct FrameCase {
  std::string args;
  std::function<std::string(const PageArgs&)> read;
  std::string outcome;  // "ok …" or the rejection text
};

// Turns any read result into text: the bare error if it failed, otherwise "ok " and the value. The
// branches are chosen at compile time because pointers and optionals have an empty state that the
// other types lack.
template <class T>
std::string shown(const PageArgs::Read<T>& read) {
  if (!read) return read.error();
  if constexpr (std::is_same_v<T, const json*>) {
    // A null pointer gives "ok none" while a pointer to a JSON null gives "ok null", so a value
    // that is absent and one that is null stay apart.
    return *read ? "ok " + (*read)->dump() : std::string("ok none");
  } else if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) {
    return *read ? "ok " + std::to_string(**read) : std::string("ok none");
  } else {
    // Going through json puts strings in quotes, so the text k is expected as ok "k".
    return "ok " + json(*read).dump();
  }
}

// The command is fixed as `set` and has to match the name given to PageArgs in the loop of the
// test below.
std::string bad(std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `set`: " + std::string(reason);
}

TEST(PageArgs, ReadsTheFrameByKeyAndNamesKeyAndCommandInEveryRejection) {
  auto text = [](const PageArgs& a) { return shown(a.text("key")); };
  auto rid = [](const PageArgs& a) { return shown(a.u32("rid")); };
  auto value = [](const PageArgs& a) { return shown(a.value("value")); };
  auto options = [](const PageArgs& a) { return shown(a.optional_object("options")); };
  // Ends in "key key" because the sentence closes with the name of the missing member, which here
  // is itself key.
  const std::string no_key = bad("key", "command set missing required key key");
  // The rid rows separate two kinds of refusal. 4294967295 is the largest 32-bit value and is
  // accepted; 4294967296 and -1 are integers out of range and give "invalid value"; 1e16 and "1"
  // are not integers at all and give "invalid type".
  const FrameCase cases[] = {
      // Members nobody asks for are ignored; keys match exactly.
      {R"({"key":"k","rid":1,"extra":[1,2]})", text, R"(ok "k")"},
      {R"({"Key":"k"})", text, no_key},
      {R"({})", text, no_key},
      // Arguments that are not an object have no members.
      {R"(["key"])", text, no_key},
      {"null", text, no_key},
      {R"({"key":null})", text, bad("key", "invalid type: null, expected a string")},
      {R"({"key":7})", text, bad("key", "invalid type: integer `7`, expected a string")},
      {R"({"rid":4294967295})", rid, "ok 4294967295"},
      {R"({"rid":4294967296})", rid, bad("rid", "invalid value: integer `4294967296`, expected u32")},
      {R"({"rid":-1})", rid, bad("rid", "invalid value: integer `-1`, expected u32")},
      {R"({"rid":1e16})", rid, bad("rid", "invalid type: floating point `1e16`, expected u32")},
      {R"({"rid":"1"})", rid, bad("rid", R"(invalid type: string "1", expected u32)")},
      {R"({})", rid, bad("rid", "command set missing required key rid")},
      // Present as null is a value; only a missing key is refused.
      {R"({"value":null})", value, "ok null"},
      {R"({"value":{"a":[1]}})", value, R"(ok {"a":[1]})"},
      {R"({})", value, bad("value", "command set missing required key value")},
      {R"({})", options, "ok none"},
      {R"({"options":null})", options, "ok none"},
      {R"({"options":{"title":"t"}})", options, R"(ok {"title":"t"})"},
      {R"({"options":"t"})", options, bad("options", R"(invalid type: string "t", expected a map)")},
      {R"({"options":["t"]})", options, bad("options", "invalid type: sequence, expected a map")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const json args = json::parse(c.args);
    EXPECT_EQ(c.read(PageArgs("set", args)), c.outcome);
  }
}

}  // namespace
}  // namespace ve::platform
