// The two lenient value readers of the tray application's files, which wrote some
// flags and numbers as texts. Each reads the whole value first, then decides by
// its kind; a failure is placed behind the value.
#pragma once
#include <cstdint>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_settings {

// true or false; or a text whose lower-case form is "true", "false" or empty (false).
// "expected 'true' or 'false', got '{text as written}'", "expected bool or string".
json::Read<bool> read_flag_or_text(json::Reader& reader);

// A whole number in the signed 64-bit range, of which the low 32 bits are kept; or a
// text holding a decimal i32 ("+7", "-12"). "expected integer" for other numbers,
// "cannot parse '{text}' as i32", "expected number or string" for other kinds.
json::Read<std::int32_t> read_i32_from_number_or_text(json::Reader& reader);

// Schema readers of a member of either kind.
template <class R, bool R::*M>
json::Read<> read_flag_or_text_member(json::Reader& reader, R& record) {
  auto flag = read_flag_or_text(reader);
  if (!flag) return std::unexpected(flag.error());
  record.*M = *flag;
  return {};
}

template <class R, std::int32_t R::*M>
json::Read<> read_i32_from_number_or_text_member(json::Reader& reader, R& record) {
  auto number = read_i32_from_number_or_text(reader);
  if (!number) return std::unexpected(number.error());
  record.*M = *number;
  return {};
}

}  // namespace ve::legacy_settings
