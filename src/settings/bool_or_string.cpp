#include "src/settings/bool_or_string.hpp"

#include <string>

namespace ve::settings {
namespace {

// ASCII lower-casing decides exactly as full Unicode lower-casing would here: no
// non-ASCII code point lower-cases to a letter of "true" or "false".
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

json::Read<bool> deserialize_bool_or_string(json::Reader& reader) {
  const auto c = reader.peek_token();
  if (c == 't' || c == 'f') return reader.read_flag();
  if (c == '"') {
    auto text = reader.read_text();
    if (!text) return std::unexpected(std::move(text.error()));
    const std::string lower = ascii_lower(*text);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::unexpected(reader.error_here("expected 'true' or 'false', got '" + *text + "'"));
  }
  if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(std::move(skipped.error()));
  return std::unexpected(reader.error_here("expected bool or string"));
}

}  // namespace ve::settings
