#include "src/json/record_schema.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ve::json::sample {
namespace {

// A record with a nested one and every presence, as settings records look.
struct Inner {
  std::string name;
  std::optional<std::string> note;
  bool operator==(const Inner&) const = default;
};

constexpr Schema kInner{"Inner", std::array{
                                     field<Inner, &Inner::name>("name", Presence::required),
                                     field<Inner, &Inner::note>("note", Presence::optional),
                                 }};

struct Outer {
  Inner inner;
  std::int64_t days = 7;
  float hours = 1.0f;
  bool on = false;
  bool operator==(const Outer&) const = default;
};

// Found by argument-dependent lookup when an Outer member of type Inner is read.
Read<> read_into(Reader& reader, Inner& value) {
  auto inner = read_record(reader, kInner);
  if (!inner) return std::unexpected(std::move(inner.error()));
  value = std::move(*inner);
  return {};
}

constexpr Schema kOuter{"Outer",
                        std::array{
                            field<Outer, &Outer::inner>("inner", Presence::required),
                            field<Outer, &Outer::days>("days"),
                            field<Outer, &Outer::hours>("hours"),
                            field<Outer, &Outer::on>("on"),
                        },
                        Forms::object};

std::string outcome(const Read<Outer>& read) {
  if (!read) return read.error().text();
  const auto& o = *read;
  return "ok " + o.inner.name + "/" + o.inner.note.value_or("-") + "/" + std::to_string(o.days) + "/" +
         std::to_string(o.hours) + "/" + (o.on ? "on" : "off");
}

TEST(RecordSchema, ReadsNestedRecordsByTheirTables) {
  struct Case {
    std::string text;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"inner":{"name":"a"}})", "ok a/-/7/1.000000/off"},
           {R"({"inner":["a","n"],"days":-3,"hours":2,"on":true,"extra":[{"x":null}]})", "ok a/n/-3/2.000000/on"},
           {R"({"inner":{"name":"a","note":null}})", "ok a/-/7/1.000000/off"},
           // A missing required key is reported at the closing brace, the first one in table order.
           {"{}", "missing field `inner` at line 1 column 2"},
           {R"({"inner":{"note":"n"} })", "missing field `name` at line 1 column 21"},
           {"{\n  \"inner\": {\n    \"name\": \"a\",\n    \"name\": \"b\"\n  }\n}",
            "duplicate field `name` at line 4 column 10"},
           // A repeated key is refused before its colon; a `}` right after it is taken first.
           {R"({"inner":{"name":"a","name"}})", "duplicate field `name` at line 1 column 28"},
           // Keys in any order, a repeated one wherever it falls in the declared order.
           {R"({"on":true,"hours":2,"days":3,"inner":{"name":"a"}})", "ok a/-/3/2.000000/on"},
           {R"({"inner":{"name":"a"},"days":1,"on":true,"days":2})", "duplicate field `days` at line 1 column 47"},
           {R"({"days":1,"inner":{"name":"a"},"days":2})", "duplicate field `days` at line 1 column 37"},
           // The key expected next is taken as written; a longer one or one written with escapes is still read.
           {R"({"inner":{"name":"a"},"daysX":1,"days":2})", "ok a/-/2/1.000000/off"},
           {R"({"inner":{"name":"a"},"d\u0061ys":3,"hours":2})", "ok a/-/3/2.000000/off"},
           {R"({"inner":{"name":"a"},"days)", "EOF while parsing a string at line 1 column 27"},
           {R"({"inner":{"name":"a"},"day)", "EOF while parsing a string at line 1 column 26"},
           {R"({"inner":{"name":"a"},"days")", "EOF while parsing an object at line 1 column 28"},
           // The array form must hold every element that is not defaulted.
           {R"({"inner":[]})", "invalid length 0, expected struct Inner with 2 elements at line 1 column 11"},
           {R"({"inner":["a"]})", "invalid length 1, expected struct Inner with 2 elements at line 1 column 14"},
           {R"({"inner":["a",null,3]})", "trailing characters at line 1 column 20"},
           {R"({"inner":["a",null,]})", "trailing comma at line 1 column 20"},
           {R"({"inner":null})", "invalid type: null, expected struct Inner at line 1 column 13"},
           {R"({"inner":{"name":"a"},"hours":"1"})", "invalid type: string \"1\", expected f32 at line 1 column 33"},
           {R"({"inner":{"name":"a"},"days":7.0})",
            "invalid type: floating point `7.0`, expected i64 at line 1 column 32"},
           {R"({"inner":{"name":"a","note":5}})", "invalid type: integer `5`, expected a string at line 1 column 29"},
           // This record is an object only.
           {R"([{"name":"a"}])", "invalid type: sequence, expected struct Outer at line 1 column 0"},
           {R"({"inner":{"name":"a"}} x)", "trailing characters at line 1 column 24"},
           {"", "EOF while parsing a value at line 1 column 0"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(parse_record(c.text, kOuter)), c.expected);
  }
}

// Read over a record, what the text leaves out keeps its value; the keys the table
// does not know go to `other`, which reads their values, and its error is the record's.
TEST(RecordSchema, ReadsOverARecordAndHandsUnknownKeysToOther) {
  Outer record{.inner = {"old", "kept"}, .days = 1, .hours = 5, .on = true};
  std::vector<std::string> others;
  const auto other = [&](Reader& reader, std::string_view key) -> Read<> {
    others.emplace_back(key);
    if (key == "bad") return std::unexpected(reader.error_here("refused"));
    return reader.skip_value();
  };
  ASSERT_TRUE(parse_record_over(R"({"x":[1,{"days":2}],"inner":{"name":"a"},"y":{}})", kOuter, record, other));
  EXPECT_EQ(record, (Outer{.inner = {"a", std::nullopt}, .days = 1, .hours = 5, .on = true}));
  EXPECT_EQ(others, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(parse_record_over(R"({"inner":{"name":"a"},"bad":1})", kOuter, record, other).error().text(),
            "refused at line 1 column 28");
}

TEST(RecordSchema, MatchesKeysExactly) {
  EXPECT_EQ(kOuter.match("days"), &kOuter.fields()[1]);
  for (const char* miss :
       {"Days", "day", "days ", " days", "", "a key much longer than any key the table holds at all"}) {
    EXPECT_EQ(kOuter.match(miss), nullptr) << miss;
  }
}

}  // namespace
}  // namespace ve::json::sample
