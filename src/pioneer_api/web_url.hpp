// Absolute URLs with a network authority (http, https, ws, wss, ftp) read as
// browsers read them (the WHATWG URL Standard): scheme and host lower-cased, the
// host in its ASCII form, a default port dropped, "." and ".." segments resolved,
// backslashes taken as slashes, and characters that may not stand raw in a part
// percent-encoded. What a request is sent to is this reading, so that a check of
// where a URL goes and the request itself never disagree.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ve::pioneer_api {

struct WebUrl {
  std::string scheme;    // "https"
  std::string username;  // percent-encoded, like the password
  std::string password;
  std::string host;                   // "example.com", "127.0.0.1", "[::1]"
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  std::string path = "/";             // never empty
  std::optional<std::string> query;   // without its "?"
  // The fragment is dropped: no request carries it.

  std::uint16_t effective_port() const;
  // Everything before the path: scheme "://" [user [":" password] "@"] host [":" port].
  std::string prefix() const;
  // prefix, path and "?" query.
  std::string serialize() const;
};

// Scheme, host and port all equal; user information does not count.
bool same_origin(const WebUrl& a, const WebUrl& b);

// Leading and trailing control characters and blanks are ignored, tabs and line
// breaks anywhere. Failures: "relative URL without a base" (no scheme), "unsupported
// URL scheme" (one without a network authority, file: included), "empty host",
// "invalid port number", the host's own (parse_url_host) and "URLs more than 4 GB
// are not supported".
std::expected<WebUrl, std::string> parse_web_url(std::string_view text);

}  // namespace ve::pioneer_api
