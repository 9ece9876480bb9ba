// Standard reason phrases of HTTP status codes. The server's own phrase is not
// used: HTTP/2 sends none, and a server may send anything.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ve::platform {

std::optional<std::string_view> reason_phrase(long status);

// "404 Not Found"; "599 <unknown status code>" for a code without a standard phrase.
std::string status_with_reason(long status);

}  // namespace ve::platform
