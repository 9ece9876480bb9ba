// The host of a URL with a network authority, read as browsers read it: an IPv6
// address in brackets, an IPv4 address in any of its number forms (0x7f.1 is
// 127.0.0.1), or a domain, percent-decoded and in its ASCII form.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::pioneer_api {

// The host as it is written back into a URL ("example.com", "127.0.0.1", "[::1]"),
// or why it is none: "empty host", "invalid international domain name", "invalid
// IPv4 address", "invalid IPv6 address", "invalid domain character".
std::expected<std::string, std::string> parse_url_host(std::string_view input);

}  // namespace ve::pioneer_api
