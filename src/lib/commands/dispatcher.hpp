// The one entry point of the page's calls of the program's own commands.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "src/commands/command_table.hpp"
#include "src/platform/shell.hpp"

namespace ve::lib::commands {

struct CommandCall {
  std::string name;  // as the page sent it
  nlohmann::json args = nlohmann::json::object();
  std::unique_ptr<platform::Reply> reply;
  platform::AppHandle app;
};

// True when the name is in the table: the call is then the command's, and it is
// answered once, a UiThread command before this returns, a Task command from its
// task. A UiThread call that arrives while another runs on this thread (through
// that one's nested main loop) waits and answers after it. False leaves the call
// untouched and unanswered for the caller to refuse.
bool dispatch_command(CommandCall&& call);
bool dispatch_command(const ve::commands::CommandTable& table, CommandCall&& call);

}  // namespace ve::lib::commands
