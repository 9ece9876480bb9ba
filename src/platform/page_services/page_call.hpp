// One page call: reading its arguments and writing its answer. Every caller of the
// page, the shell's own services and the program's commands alike, reads its
// arguments here, so a wrong argument reads the same wherever it is sent.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/platform/page_services/json_decode.hpp"
#include "src/platform/shell.hpp"

namespace ve::platform {

// The arguments by key from the call's JSON object, read in the order the callee
// needs them; members nobody asks for are ignored. A failure is the call's
// rejection text, "invalid args `{key}` for command `{command}`: {reason}", the
// reason being the value reader's or, for a missing key, "command {command}
// missing required key {key}".
class PageArgs {
 public:
  template <class T>
  using Read = std::expected<T, std::string>;

  // `args` must outlive the reader; a value that is not an object has no members.
  PageArgs(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  // Any JSON value, null included.
  Read<const nlohmann::json*> value(std::string_view key) const;
  Read<std::string> text(std::string_view key) const { return required(key, decode_text); }
  Read<bool> boolean(std::string_view key) const { return required(key, decode_boolean); }
  Read<std::uint32_t> u32(std::string_view key) const { return required(key, decode_u32); }
  // Absent or null: no value.
  Read<std::optional<std::uint32_t>> optional_u32(std::string_view key) const { return optional(key, decode_u32); }
  Read<std::vector<std::uint8_t>> bytes(std::string_view key) const { return required(key, decode_bytes); }
  Read<std::vector<nlohmann::json>> json_list(std::string_view key) const { return required(key, decode_json_list); }
  // Absent or null: nullptr; otherwise it must be an object.
  Read<const nlohmann::json*> optional_object(std::string_view key) const;

  // Absent or null: no value; otherwise read by `decode`.
  template <class T>
  Read<std::optional<T>> optional(std::string_view key, Decoder<T> decode) const {
    const nlohmann::json* found = member(key);
    if (!found || found->is_null()) return std::optional<T>{};
    auto decoded = decode(*found);
    if (!decoded) return std::unexpected(invalid(key, decoded.error()));
    return std::optional<T>{std::move(*decoded)};
  }

  // A failure inside the record is reported under `key`.
  template <class T>
  Read<T> record(std::string_view key, Decoder<T> decode) const {
    return required(key, decode);
  }
  template <class T>
  Read<std::vector<T>> records(std::string_view key, Decoder<T> decode) const {
    return required(key, [decode](const nlohmann::json& value) { return decode_list(value, decode); });
  }

  // The rejection text for a required argument that the call lacks.
  std::string missing(std::string_view key) const;
  const std::string& command() const { return command_; }

 private:
  template <class Decode>
  auto required(std::string_view key, Decode decode) const
      -> Read<typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type> {
    const nlohmann::json* found = member(key);
    if (!found) return std::unexpected(missing(key));
    auto decoded = decode(*found);
    if (!decoded) return std::unexpected(invalid(key, decoded.error()));
    return std::move(*decoded);
  }

  const nlohmann::json* member(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view reason) const;

  std::string command_;
  const nlohmann::json& args_;
};

// The one writer of the JSON that answers a page call: compact, UTF-8 left as is,
// only quote, backslash and control characters escaped. Bytes that are not UTF-8
// are written as U+FFFD: a text may carry bytes from outside (a file, a server),
// and an answer must never fail on them.
std::string json_text(const nlohmann::ordered_json& value);

// Answers with a JSON value, members in their order.
void resolve_json(Reply& reply, const nlohmann::ordered_json& value);
// Rejects with a JSON string.
void reject_text(Reply& reply, std::string_view text);

}  // namespace ve::platform
