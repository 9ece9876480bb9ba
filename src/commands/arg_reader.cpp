#include "src/commands/arg_reader.hpp"

#include <utility>

namespace ve::commands {

ArgReader::ArgReader(std::string_view command, const nlohmann::json& args, platform::AppHandle app)
    : PageArgs(command, args), app_(std::move(app)) {}

ArgReader::Read<std::reference_wrapper<db::DbInstances>> ArgReader::db_instances() const {
  if (auto* state = app_->find_state<db::DbInstances>()) return std::ref(*state);
  return std::unexpected(state_not_managed("dbInstances"));
}

ArgReader::Read<std::reference_wrapper<sftp::SFTPInstances>> ArgReader::sftp_instances() const {
  if (auto* state = app_->find_state<sftp::SFTPInstances>()) return std::ref(*state);
  return std::unexpected(state_not_managed("sftpInstances"));
}

std::string ArgReader::state_not_managed(std::string_view key) const {
  return "state not managed for field `" + std::string(key) + "` on command `" + command() +
         "`. You must call `.manage()` before using this command";
}

}  // namespace ve::commands
