// Checks that both legacy order records must pass, driven by each record's own key
// table as the test writes it down (key, kind, and how to find the member): every
// key feeds its own member and no other, the array form follows the table's order,
// each kind refuses the other JSON values, a key given twice fails.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/json/strict_reader.hpp"

namespace ve::legacy::testing {

enum class Kind { text, flag, whole };

template <class R>
struct KeyRow {
  std::string_view key;
  Kind kind;
  std::function<std::string(const R&)> member;  // the member's value written as JSON
};

inline std::string as_json(const std::string& text) { return "\"" + text + "\""; }  // test texts hold no escapes
inline std::string as_json(bool flag) { return flag ? "true" : "false"; }
template <class N>
std::string as_json(N whole) requires std::is_integral_v<N> &&(!std::is_same_v<N, bool>) {
  return std::to_string(whole);
}

template <class R>
using LineParser = json::Read<R> (*)(std::string_view);

template <class R>
std::string outcome(const json::Read<R>& read) {
  return read ? "ok" : read.error().text();
}

// A value of the row's kind that differs from the default and from other rows' values.
inline std::string sample(Kind kind, std::size_t index) {
  switch (kind) {
    case Kind::text:
      return "\"v" + std::to_string(index) + "\"";
    case Kind::flag:
      return "true";
    default:
      return "-" + std::to_string(index + 1);
  }
}

template <class R>
void expect_each_key_feeds_its_member(const std::vector<KeyRow<R>>& rows, LineParser<R> parse) {
  const R defaults{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto value = sample(rows[i].kind, i);
    const auto line = "{\"" + std::string(rows[i].key) + "\":" + value + "}";
    SCOPED_TRACE(line);
    const auto record = parse(line);
    ASSERT_TRUE(record) << record.error().text();
    for (std::size_t j = 0; j < rows.size(); ++j) {
      EXPECT_EQ(rows[j].member(*record), i == j ? value : rows[j].member(defaults)) << rows[j].key;
    }
  }
}

template <class R>
void expect_array_form_in_table_order(const std::vector<KeyRow<R>>& rows, LineParser<R> parse) {
  std::string all = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) all += (i ? ", " : "") + sample(rows[i].kind, i);
  const auto full = parse(all + "]");
  ASSERT_TRUE(full) << full.error().text();
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].member(*full), sample(rows[i].kind, i)) << rows[i].key;

  // One element too many is refused at its first byte; the surplus is not read.
  const auto surplus = all + ", nul]";
  EXPECT_EQ(outcome(parse(surplus)), "trailing characters at line 1 column " + std::to_string(surplus.size() - 3));

  // A short array leaves the fields after it at their defaults.
  const auto cut = all.rfind(',');
  const auto shorter = parse(all.substr(0, cut) + "]");
  ASSERT_TRUE(shorter) << shorter.error().text();
  EXPECT_EQ(rows.back().member(*shorter), rows.back().member(R{}));
  EXPECT_EQ(rows.front().member(*shorter), sample(rows.front().kind, 0));
}

template <class R>
void expect_other_kinds_refused(const std::vector<KeyRow<R>>& rows, LineParser<R> parse, std::string_view whole) {
  struct Refused {
    std::string json;
    std::string found;
  };
  const std::vector<Refused> not_text = {
      {"null", "null"},           {"3", "integer `3`"}, {"12.5", "floating point `12.5`"},
      {"true", "boolean `true`"}, {"[1]", "sequence"},  {R"({"$$date":1})", "map"},
  };
  const std::vector<Refused> not_flag = {
      {"null", "null"},   {"1", "integer `1`"}, {"\"true\"", R"(string "true")"}, {"0.0", "floating point `0.0`"},
      {"[]", "sequence"},
  };
  const std::vector<Refused> not_whole = {
      {"null", "null"},
      {"\"2\"", R"(string "2")"},
      {"1.5", "floating point `1.5`"},
      {"-0", "floating point `-0.0`"},
      {"false", "boolean `false`"},
      {"{}", "map"},
  };
  for (const auto& row : rows) {
    const auto& refused = row.kind == Kind::text ? not_text : row.kind == Kind::flag ? not_flag : not_whole;
    const std::string what = row.kind == Kind::text   ? "a string"
                             : row.kind == Kind::flag ? "a boolean"
                                                      : std::string(whole);
    for (const auto& r : refused) {
      const auto head = "{\"" + std::string(row.key) + "\":";
      // The point is the value's last byte, or the colon for an array or object, which is not read.
      const bool container = r.json.front() == '[' || r.json.front() == '{';
      const auto column = head.size() + (container ? 0 : r.json.size());
      EXPECT_EQ(outcome(parse(head + r.json + "}")),
                "invalid type: " + r.found + ", expected " + what + " at line 1 column " + std::to_string(column))
          << head + r.json;
    }
  }
}

template <class R>
void expect_repeated_keys_refused(const std::vector<KeyRow<R>>& rows, LineParser<R> parse) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto key = "\"" + std::string(rows[i].key) + "\"";
    const auto first = "{" + key + ":" + sample(rows[i].kind, i) + ",";
    // Equal values and a second value of the wrong kind fail alike: the key is refused first.
    for (const auto& second : {sample(rows[i].kind, i), std::string("null")}) {
      EXPECT_EQ(outcome(parse(first + key + ":" + second + "}")), "duplicate field `" + std::string(rows[i].key) +
                                                                      "` at line 1 column " +
                                                                      std::to_string(first.size() + key.size()));
    }
  }
}

// Every key finds its own field; a near miss finds none, or the key it happens to spell.
template <class R, class Field>
void expect_keys_matched_exactly(const std::vector<KeyRow<R>>& rows, const Field* (*match)(std::string_view) noexcept) {
  for (const auto& row : rows) {
    const std::string key(row.key);
    const auto* found = match(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(found->key, key);
    std::string flipped = key;
    flipped[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(key[0])) ? std::tolower(key[0])
                                                                                    : std::toupper(key[0]));
    for (const auto& miss : {flipped, key + " ", " " + key, key.substr(0, key.size() - 1), key + "s"}) {
      const auto* near = match(miss);
      EXPECT_TRUE(near == nullptr || near->key == miss) << miss;
    }
  }
  EXPECT_EQ(match(""), nullptr);
}

}  // namespace ve::legacy::testing
