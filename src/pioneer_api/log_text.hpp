// Values from outside (a URL, a header, a server's answer) made safe to put in a
// log line: no credentials, and nothing that could start a line of its own.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ve::pioneer_api {

// The user information of a URL, written as the text is, replaced by "***":
// "https://***@host/x". Anything else is returned unchanged.
std::string mask_userinfo(std::string_view url);

// Control characters (C0, DEL, C1) written as "\n", "\r", "\t" or "\u{1b}"; every
// other character, and bytes that are not UTF-8, as they are.
std::string escape_controls(std::string_view text);

// The text if it is at most `limit` bytes; otherwise its longest start of whole
// characters within `limit` bytes, followed by "... [truncated {n} chars]", {n}
// the number of bytes left out.
std::string truncate_for_log(std::string_view text, std::size_t limit);

}  // namespace ve::pioneer_api
