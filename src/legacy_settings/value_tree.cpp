/*
 * Reads one JSON value into a tree by looking at its first byte and handing over to the matching
 * reader call. Objects and arrays go to read_container, which calls back for each inner value one
 * level deeper, so the two functions recurse together. The first error ends the whole read and the
 * partial tree is dropped.
 */
#include "src/legacy_settings/value_tree.hpp"

namespace ve::legacy_settings {
namespace {

// Counted in containers alone: a number inside a container at level 127 is read normally, as
// scalars never reach the check.
constexpr int kLevelLimit = 127;

using Kind = JsonValue::Kind;

json::Read<JsonValue> read_container(json::Reader& reader, int level, bool object) {
  if (level > kLevelLimit) {
    reader.bump();  // the error points at the bracket that went one level too deep
    return std::unexpected(reader.error_here("recursion limit exceeded"));
  }
  reader.bump();
  JsonValue value;
  value.kind = object ? Kind::object : Kind::array;
  for (bool first = true;; first = false) {
    // The reader is told whether this is the first item, since a comma is due before the later
    // ones only.
    const auto more = object ? reader.next_member(first) : reader.next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    std::string key;
    if (object) {
      const auto k = reader.read_key();
      if (!k) return std::unexpected(k.error());
      key = *k;
      if (auto colon = reader.read_colon(); !colon) return std::unexpected(colon.error());
    }
    auto inner = read_json_value(reader, level + 1);
    if (!inner) return inner;
    if (object)
      value.members.push_back({std::move(key), std::move(*inner)});
    else
      value.elements.push_back(std::move(*inner));
  }
  if (auto close = object ? reader.close_object() : reader.close_array(); !close) {
    return std::unexpected(close.error());
  }
  return value;
}

}  // namespace

json::Read<JsonValue> read_json_value(json::Reader& reader, int level) {
  const auto c = reader.peek_token();
  JsonValue value;
  if (c == '{' || c == '[') return read_container(reader, level, c == '{');
  if (c == 'n') {
    if (auto null = reader.take_null(); !null) return std::unexpected(null.error());
    // Kind::null is the initial kind, so nothing needs setting.
    return value;
  }
  if (c == 't' || c == 'f') {
    auto flag = reader.read_flag();
    if (!flag) return std::unexpected(flag.error());
    value.kind = Kind::flag;
    value.flag = *flag;
    return value;
  }
  if (c == '"') {
    auto text = reader.read_text();
    if (!text) return std::unexpected(text.error());
    value.kind = Kind::text;
    value.text = std::move(*text);
    return value;
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    auto number = reader.read_any_number("a number");
    if (!number) return std::unexpected(number.error());
    value.kind = Kind::number;
    value.number = *number;
    return value;
  }
  // The end of the text or a byte that starts no value: the reader's own fault.
  return std::unexpected(reader.skip_value().error());
}

}  // namespace ve::legacy_settings
