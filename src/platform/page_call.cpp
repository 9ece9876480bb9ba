/*
 * Fetches typed arguments out of a call's JSON and serialises its answers. The typed readers look
 * a key up first, so a missing key and a wrong type give different messages; both name the
 * command. Errors come back as text, which a service can hand to the rejecting helper.
 */
#include "src/platform/page_call.hpp"

#include <limits>

namespace ve::platform {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Compact output with non-ASCII text left as UTF-8. The replace handler puts U+FFFD for invalid
// bytes, where the default one would throw.
std::string dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

std::string PageArgs::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + std::string(reason);
}

// The pointer leads into the caller's JSON and holds only while that lives unchanged. Arguments
// that are not an object count as lacking the key.
std::expected<const json*, std::string> PageArgs::value(std::string_view key) const {
  if (args_.is_object()) {
    if (auto it = args_.find(key); it != args_.end()) return &*it;
  }
  return std::unexpected("command " + std::string(command_) + " missing required key " + std::string(key));
}

std::expected<std::string, std::string> PageArgs::text(std::string_view key) const {
  auto v = value(key);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_string()) return std::unexpected(invalid(key, "expected a string"));
  return (*v)->get<std::string>();
}

std::expected<std::uint32_t, std::string> PageArgs::u32(std::string_view key) const {
  auto v = value(key);
  if (!v) return std::unexpected(v.error());
  const json& j = **v;
  // The library keeps a parsed 7 as unsigned, but one built from a C++ int as signed, hence two
  // tests. 7.0 is a float and is refused.
  if (j.is_number_unsigned() && j.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(j.get<std::uint64_t>());
  if (j.is_number_integer() && j.get<std::int64_t>() >= 0 &&
      j.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(j.get<std::int64_t>());
  return std::unexpected(invalid(key, "expected an integer from 0 to 4294967295"));
}

std::expected<std::vector<std::uint8_t>, std::string> PageArgs::bytes(std::string_view key) const {
  auto v = value(key);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_array()) return std::unexpected(invalid(key, "expected an array of bytes"));
  std::vector<std::uint8_t> out;
  out.reserve((*v)->size());
  for (const json& b : **v) {
    // An unsigned value above the signed 64-bit range turns negative when read this way, and is
    // refused as well.
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      return std::unexpected(invalid(key, "expected an array of integers from 0 to 255"));
    out.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
  }
  return out;
}

std::expected<const json*, std::string> PageArgs::optional_object(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  if (it == args_.end() || it->is_null()) return nullptr;
  if (!it->is_object()) return std::unexpected(invalid(key, "expected an object"));
  return &*it;
}

void resolve_json(Reply& reply, const ordered_json& value) { reply.resolve(dump(value)); }

void reject_text(Reply& reply, std::string_view text) { reply.reject(dump(ordered_json(std::string(text)))); }

}  // namespace ve::platform
