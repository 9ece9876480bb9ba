// One JSON value read whole into memory, for the legacy readers that decide by the
// value's kind after reading it (the untagged database connection, the lenient
// flag and number). Objects keep their members in order, repeated keys included.
// Containers nest at most 127 levels deep counted from the top of the file; the
// 128th fails with "recursion limit exceeded", so a crafted file costs no stack.
#pragma once
#include <string>
#include <vector>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_settings {

struct JsonMember;

struct JsonValue {
  enum class Kind { null, flag, number, text, array, object };
  Kind kind = Kind::null;
  bool flag = false;
  json::Reader::Number number;
  std::string text;
  std::vector<JsonValue> elements;
  std::vector<JsonMember> members;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// The value at the reader, `level` being the nesting level it stands at (a member
// of the file's top-level record stands at 2).
json::Read<JsonValue> read_json_value(json::Reader& reader, int level);

}  // namespace ve::legacy_settings
