#include "src/lib/commands/dispatcher.hpp"

#include <deque>
#include <exception>
#include <utility>

#include "src/lib/commands/command_list.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/page_services/page_call.hpp"

namespace ve::lib::commands {

using ve::commands::ArgReader;
using ve::commands::CommandBody;
using ve::commands::CommandEntry;
using ve::commands::CommandResult;
using ve::commands::CommandTable;
using ve::commands::RunsOn;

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
    answer = platform::json_text(resolved ? *result : result.error());
  } catch (const std::exception& e) {
    std::string failure = "command " + call.name + " failed: " + e.what();
    log::error(kTarget, failure);
    resolved = false;
    answer = platform::json_text(failure);
  }
  if (resolved) {
    call.reply->resolve(std::move(answer));
  } else {
    call.reply->reject(std::move(answer));
  }
}

// UI-thread commands never overlap. One that runs a nested main loop (the folder
// picker) would otherwise let the page's next call run inside it; such calls wait
// here and run, in order, once the running one has answered. Re-entry can only
// come from the same thread, so the queue is the thread's own.
void run_in_turn(const CommandBody& body, CommandCall call) {
  struct Waiting {
    CommandBody body;
    CommandCall call;
  };
  thread_local bool running = false;
  thread_local std::deque<Waiting> waiting;
  if (running) {
    waiting.push_back({body, std::move(call)});
    return;
  }
  running = true;
  run(body, std::move(call));
  while (!waiting.empty()) {
    Waiting next = std::move(waiting.front());
    waiting.pop_front();
    run(next.body, std::move(next.call));
  }
  running = false;
}

}  // namespace

bool dispatch_command(CommandCall&& call) { return dispatch_command(app_commands(), std::move(call)); }

bool dispatch_command(const CommandTable& table, CommandCall&& call) {
  const CommandEntry* entry = table.find(call.name);
  if (!entry) return false;
  if (entry->runs_on == RunsOn::UiThread) {
    run_in_turn(entry->body, std::move(call));
    return true;
  }
  // The runtime takes copyable tasks; the call is shared with the task alone.
  auto moved = std::make_shared<CommandCall>(std::move(call));
  platform::TaskRuntime& tasks = moved->app->tasks();
  tasks.spawn("command " + moved->name, [body = entry->body, moved] { run(body, std::move(*moved)); });
  return true;
}

}  // namespace ve::lib::commands
