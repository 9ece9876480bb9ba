/*
 * Finds a call's arguments and words each failure as the text the call is rejected with. A page
 * argument is looked up by member and then decoded, and invalid wraps the decoder's reason with
 * the key and the command. The injected instances come from the app's state, so their failure
 * names a state and not an argument.
 */
#include "src/lib/commands/arg_reader.hpp"

#include <functional>
#include <utility>

namespace ve::commands {
ArgReader::ArgReader(std::string_view command, const nlohmann::json& args, platform::AppHandle app)
    : command_(command), args_(args), app_(std::move(app)) {}

ArgReader::Read<std::optional<std::uint32_t>> ArgReader::optional_u32(std::string_view key) const {
  const nlohmann::json* value = member(key);
  if (!value || value->is_null()) return std::optional<std::uint32_t>{};
  auto decoded = decode_u32(*value);
  if (!decoded) return std::unexpected(invalid(key, decoded.error()));
  return std::optional<std::uint32_t>{*decoded};
}

ArgReader::Read<std::reference_wrapper<db::DbInstances>> ArgReader::db_instances() const {
  // The command gets a reference to the instances the app holds, so calls share them.
  if (auto* state = app_->find_state<db::DbInstances>()) return std::ref(*state);
  return std::unexpected(state_not_managed("dbInstances"));
}

ArgReader::Read<std::reference_wrapper<sftp::SFTPInstances>> ArgReader::sftp_instances() const {
  if (auto* state = app_->find_state<sftp::SFTPInstances>()) return std::ref(*state);
  return std::unexpected(state_not_managed("sftpInstances"));
}

const nlohmann::json* ArgReader::member(std::string_view key) const {
  // With a list or a number as arguments, required keys count as missing and optional ones as
  // absent.
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

std::string ArgReader::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason);
}

std::string ArgReader::state_not_managed(std::string_view key) const {
  return "state not managed for field `" + std::string(key) + "` on command `" + command_ +
         "`. You must call `.manage()` before using this command";
}

}  // namespace ve::commands
