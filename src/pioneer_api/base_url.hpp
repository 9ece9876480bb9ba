// The configured PioneerRx API URL reduced to the origin that every PioneerRx
// request path is appended to.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "src/pioneer_api/web_url.hpp"

namespace ve::pioneer_api {

// White space trimmed at both ends, read as a URL, its path emptied (so "/"), its
// query dropped; user information, host and port stay. The failure is the URL
// reader's own message, e.g. "relative URL without a base".
std::expected<WebUrl, std::string> parse_pioneer_base_url(std::string_view configured);

// The same as text without any trailing "/": "https://pioneer.example.com:8443".
std::expected<std::string, std::string> normalize_pioneer_base_url(std::string_view configured);

}  // namespace ve::pioneer_api
