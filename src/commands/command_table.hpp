// The program's own commands, each declared once: its exact name, where it runs and
// its body. The page may call every one of them; names outside the table are the
// shell's to refuse.
#pragma once
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/commands/arg_reader.hpp"

namespace ve::commands {

// What a command hands back: the JSON value its call resolves with (a plain value or
// a CommandResponse), or the one it is rejected with (a JSON string for text failures
// and for argument errors, which a body passes on unchanged).
using CommandResult = std::expected<nlohmann::ordered_json, nlohmann::ordered_json>;
using CommandBody = std::function<CommandResult(const ArgReader&)>;

// UiThread: runs inside the dispatch and holds the UI thread until it answers.
// Task: one task of the task runtime per call; it reads its arguments there.
enum class RunsOn { UiThread, Task };

struct CommandEntry {
  std::string name;
  RunsOn runs_on = RunsOn::UiThread;
  CommandBody body;
};

class CommandTable {
 public:
  // Two entries of the same name are a programming error.
  CommandTable(std::initializer_list<CommandEntry> entries);

  // Exact match: no case folding, no trimming.
  const CommandEntry* find(std::string_view name) const;

 private:
  std::map<std::string, CommandEntry, std::less<>> entries_;
};

}  // namespace ve::commands
