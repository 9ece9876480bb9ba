// A command's view of its call's arguments: page arguments by key from the page's
// JSON object, injected ones from the shell. Commands read them in their declared
// order and stop at the first failure, which is the call's rejection text, e.g.
// "invalid args `copies` for command `print_pdf`: invalid type: string \"1\", expected u32".
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/db/sql_server/db_instances.hpp"
#include "src/lib/commands/json_decode.hpp"
#include "src/platform/shell.hpp"
#include "src/sftp/sftp_instances.hpp"

namespace ve::commands {

class ArgReader {
 public:
  template <class T>
  using Read = std::expected<T, std::string>;

  // `args` must outlive the reader; a value that is not an object has no members.
  ArgReader(std::string_view command, const nlohmann::json& args, platform::AppHandle app);

  Read<std::string> text(std::string_view key) const { return required(key, decode_text); }
  Read<bool> boolean(std::string_view key) const { return required(key, decode_boolean); }
  // Absent or null: no value.
  Read<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;
  Read<std::vector<std::uint8_t>> bytes(std::string_view key) const { return required(key, decode_bytes); }
  Read<std::vector<nlohmann::json>> json_list(std::string_view key) const { return required(key, decode_json_list); }

  // A failure inside the record is reported under `key`.
  template <class T>
  Read<T> record(std::string_view key, Decoder<T> decode) const {
    return required(key, decode);
  }
  template <class T>
  Read<std::vector<T>> records(std::string_view key, Decoder<T> decode) const {
    return required(key, [decode](const nlohmann::json& value) { return decode_list(value, decode); });
  }

  // Injected by the shell; a page member of the same name is never looked at.
  const platform::AppHandle& app() const { return app_; }
  Read<std::reference_wrapper<db::DbInstances>> db_instances() const;
  Read<std::reference_wrapper<sftp::SFTPInstances>> sftp_instances() const;

 private:
  template <class Decode>
  auto required(std::string_view key, Decode decode) const
      -> Read<typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type> {
    const nlohmann::json* value = member(key);
    if (!value)
      return std::unexpected(invalid(key, "command " + command_ + " missing required key " + std::string(key)));
    auto decoded = decode(*value);
    if (!decoded) return std::unexpected(invalid(key, decoded.error()));
    return std::move(*decoded);
  }

  const nlohmann::json* member(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view reason) const;
  std::string state_not_managed(std::string_view key) const;

  std::string command_;
  const nlohmann::json& args_;
  platform::AppHandle app_;
};

}  // namespace ve::commands
