// A text as log lines show a value's structure: in double quotes, with the quote,
// the backslash, line breaks, tab and NUL escaped, and characters that would garble
// or hide in a log line written as \u{hex}.
#pragma once
#include <string>
#include <string_view>

namespace ve::text {

// Bytes that are not UTF-8 come out as U+FFFD.
std::string debug_quoted(std::string_view text);

}  // namespace ve::text
