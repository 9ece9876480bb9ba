/*
 * Writes JSON on one line, replacing invalid UTF-8 where strict dumping would throw.
 */
#include "src/lib/commands/json_text.hpp"

namespace ve::commands {

std::string json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ve::commands
