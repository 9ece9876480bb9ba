// The one writer of the JSON that answers a page call: compact, UTF-8 left as is,
// only quote, backslash and control characters escaped.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace ve::commands {

// Bytes that are not UTF-8 are written as U+FFFD: a command's text may carry bytes
// from outside (a file, a server), and an answer must never fail on them.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace ve::commands
