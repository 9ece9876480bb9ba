#include "src/lib/commands/dispatcher.hpp"

#include <exception>
#include <utility>

#include "src/lib/commands/json_text.hpp"
#include "src/platform/log.hpp"

namespace ve::commands {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::commands";

// A command that throws fails its own call only: on a task thread the exception
// would end the process, on the UI thread it would unwind through the bridge.
void run(const CommandBody& body, CommandCall call) {
  bool resolved = false;
  std::string answer;
  try {
    CommandResult result = body(ArgReader(call.name, call.args, call.app));
    resolved = result.has_value();
    answer = json_text(resolved ? *result : result.error());
  } catch (const std::exception& e) {
    std::string failure = "command " + call.name + " failed: " + e.what();
    log::error(kTarget, failure);
    resolved = false;
    answer = json_text(failure);
  }
  if (resolved) {
    call.reply->resolve(std::move(answer));
  } else {
    call.reply->reject(std::move(answer));
  }
}

}  // namespace

bool dispatch_command(CommandCall&& call) { return dispatch_command(app_commands(), std::move(call)); }

bool dispatch_command(const CommandTable& table, CommandCall&& call) {
  const CommandEntry* entry = table.find(call.name);
  if (!entry) return false;
  if (entry->runs_on == RunsOn::UiThread) {
    run(entry->body, std::move(call));
    return true;
  }
  // The runtime takes copyable tasks; the call is shared with the task alone.
  auto moved = std::make_shared<CommandCall>(std::move(call));
  platform::TaskRuntime& tasks = moved->app->tasks();
  tasks.spawn([body = entry->body, moved] { run(body, std::move(*moved)); });
  return true;
}

}  // namespace ve::commands
