// A flag that the front end may have saved as a boolean or as its text: true and
// false, or a string whose lower-case form is "true" or "false" ("TRUE", "False").
// Nothing is trimmed; any other value fails once it has been read whole.
#pragma once
#include <expected>
#include <string_view>
#include <utility>

#include "src/json/record_schema.hpp"
#include "src/json/strict_reader.hpp"

namespace ve::settings {

// "expected 'true' or 'false', got '{text as written}'" for another string,
// "expected bool or string" for null, numbers, arrays and objects.
json::Read<bool> deserialize_bool_or_string(json::Reader& reader);

template <class R, bool R::*Member>
json::Read<> read_bool_or_string_member(json::Reader& reader, R& record) {
  auto flag = deserialize_bool_or_string(reader);
  if (!flag) return std::unexpected(std::move(flag.error()));
  record.*Member = *flag;
  return {};
}

// A schema field of this kind: bool_or_string_field<Record, &Record::member>("key").
template <class R, bool R::*Member>
constexpr json::Field<R> bool_or_string_field(std::string_view key,
                                              json::Presence presence = json::Presence::defaulted) {
  return {key, &read_bool_or_string_member<R, Member>, presence};
}

}  // namespace ve::settings
