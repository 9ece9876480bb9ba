/*
 * Keeps the shell's app handle beside the page arguments held by PageArgs, and words the refusal
 * that state() returns when the app has no such state.
 */
#include "src/commands/arg_reader.hpp"

#include <utility>

namespace ve::commands {

ArgReader::ArgReader(std::string_view command, const nlohmann::json& args, platform::AppHandle app)
    : PageArgs(command, args), app_(std::move(app)) {}

std::string ArgReader::state_not_managed(std::string_view key) const {
  return "state not managed for field `" + std::string(key) + "` on command `" + command() +
         "`. You must call `.manage()` before using this command";
}

}  // namespace ve::commands
