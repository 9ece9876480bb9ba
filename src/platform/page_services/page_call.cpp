/*
 * Looks up a call's arguments by key, words the rejection when one is absent or of the wrong type,
 * and turns answers into JSON text. The lookup does not tell apart arguments that are no object
 * and a key that is absent.
 */
#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {

using nlohmann::json;
using nlohmann::ordered_json;

std::expected<const json*, std::string> PageArgs::value(std::string_view key) const {
  if (const json* found = member(key)) return found;
  return std::unexpected(missing(key));
}

std::expected<const json*, std::string> PageArgs::optional_object(std::string_view key) const {
  const json* found = member(key);
  // Success holding a null pointer: callers test the result first, then the pointer.
  if (!found || found->is_null()) return nullptr;
  if (!found->is_object()) return std::unexpected(invalid(key, invalid_type(*found, "a map")));
  return found;
}

std::string PageArgs::missing(std::string_view key) const {
  // For `db` of `load` this gives "invalid args `db` for command `load`: command load missing
  // required key db".
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

const json* PageArgs::member(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

std::string PageArgs::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason);
}

std::string json_text(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void resolve_json(Reply& reply, const ordered_json& value) { reply.resolve(json_text(value)); }

void reject_text(Reply& reply, std::string_view text) { reply.reject(json_text(ordered_json(std::string(text)))); }

}  // namespace ve::platform
