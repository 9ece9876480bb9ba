/*
 * Fills a map from command name to entry at construction, refusing repeated names, and looks
 * commands up in it.
 */
#include "src/commands/command_table.hpp"

#include <stdexcept>

namespace ve::commands {

CommandTable::CommandTable(std::initializer_list<CommandEntry> entries) {
  for (const auto& entry : entries)
    if (!entries_.emplace(entry.name, entry).second)
      throw std::logic_error("command " + entry.name + " is declared twice");
}

// The result points into the map, so it must not outlive the table; null means no such command.
const CommandEntry* CommandTable::find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace ve::commands
