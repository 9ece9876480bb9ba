/*
 * Turns URL text into a WebUrl in one pass from left to right. parse_web_url cleans the text, then
 * cuts scheme, authority, path and query off the front of a shrinking view, so each step relies on
 * the earlier ones having removed their part. Helpers normalize and encode each piece before it is
 * stored, and the first bad piece ends the parse with its error text. Serializing only joins the
 * stored parts and encodes nothing again.
 */
#include "src/pioneer_api/web_url.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "src/pioneer_api/url_host.hpp"

namespace ve::pioneer_api {
namespace {

struct Scheme {
  std::string_view name;
  std::uint16_t default_port;
};
// Doubles as the list of accepted schemes: parse_web_url refuses one that has no entry. Names must
// be lower case, since the lookup compares exactly.
constexpr std::array<Scheme, 5> kSchemes{{{"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}}};

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& s : kSchemes)
    if (s.name == scheme) return s.default_port;
  return std::nullopt;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Which characters a part writes percent-encoded, besides controls and non-ASCII.
constexpr std::string_view kQuerySet = " \"#<>'";
constexpr std::string_view kPathSet = " \"#<>?`{}";
// Holds the separators that prefix() writes itself, so a stored name or password can't be mistaken
// for one: "a@b@host" keeps the username "a%40b".
constexpr std::string_view kUserinfoSet = " \"#<>?`{}/:;=@[\\]^|";

// No set contains "%", so an escape already in the text stays as it is: "%20" does not become
// "%2520".
std::string percent_encode(std::string_view text, std::string_view set) {
  std::string out;
  for (char c : text) {
    // Where char is signed, a byte above 0x7F would be negative; unsigned, 0xC3 compares as 195
    // and prints as "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || set.find(c) != std::string_view::npos)
      out += fmt::format("%{:02X}", byte);
    else
      out += c;
  }
  return out;
}

// Only the first argument is folded; the second must already be lower case.
bool same_ascii_lower(std::string_view text, std::string_view lower_text) {
  if (text.size() != lower_text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != lower_text[i]) return false;
  return true;
}

// Dots count in escaped form too, so "/a/%2E%2e/b" resolves to "/b" just as "/a/../b" does.
bool is_single_dot(std::string_view s) { return s == "." || same_ascii_lower(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || same_ascii_lower(s, ".%2e") || same_ascii_lower(s, "%2e.") || same_ascii_lower(s, "%2e%2e");
}

bool is_slash(char c) { return c == '/' || c == '\\'; }

// Controls and blanks cut at both ends; tabs and line breaks taken out everywhere.
std::string cleaned(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// An empty optional is a success: the port is missing or equals the fallback, as 443 does for
// https. Only the outer error means a bad port.
std::expected<std::optional<std::uint16_t>, std::string> parse_port(std::string_view text, std::uint16_t fallback) {
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::unexpected(std::string("invalid port number"));
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after every digit, so the value never passes 655359 before it is refused and a long
    // run of digits can't overflow.
    if (value > 65535) return std::unexpected(std::string("invalid port number"));
  }
  if (value == fallback) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Builds a stack of segments: "/a/./b/../c/" pushes a, skips the dot, pushes b, pops it, then
// pushes c and an empty last segment, giving "/a/c/".
std::string parse_path(std::string_view text) {
  if (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
  std::vector<std::string> segments;
  for (std::size_t start = 0;;) {
    std::size_t end = start;
    while (end < text.size() && !is_slash(text[end])) ++end;
    const auto segment = text.substr(start, end - start);
    const bool last = end == text.size();
    if (is_double_dot(segment)) {
      // A ".." with nothing left to pop is ignored, so a path can't climb above its root.
      if (!segments.empty()) segments.pop_back();
      // The empty segment keeps the closing slash: "/a/b/.." becomes "/a/", not "/a".
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encode(segment, kPathSet));
    }
    if (last) break;
    start = end + 1;
  }
  std::string path;
  for (const auto& segment : segments) path += "/" + segment;
  return path.empty() ? "/" : path;
}

}  // namespace

std::uint16_t WebUrl::effective_port() const { return port.value_or(default_port(scheme).value_or(0)); }

std::string WebUrl::prefix() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::string WebUrl::serialize() const { return prefix() + path + (query ? "?" + *query : std::string()); }

bool same_origin(const WebUrl& a, const WebUrl& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effective_port() == b.effective_port();
}

std::expected<WebUrl, std::string> parse_web_url(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max())
    return std::unexpected(std::string("URLs more than 4 GB are not supported"));
  const std::string input = cleaned(text);
  std::string_view rest = input;

  // A scheme starts with a letter; digits, "+", "-" and "." count only after it. Stopping at
  // anything but a colon, as "//host/path" does at once, means there is no scheme.
  std::size_t colon = 0;
  while (colon < rest.size() && (is_alpha(rest[colon]) || (colon > 0 && (is_digit(rest[colon]) || rest[colon] == '+' ||
                                                                         rest[colon] == '-' || rest[colon] == '.'))))
    ++colon;
  if (colon == 0 || colon == rest.size() || rest[colon] != ':')
    return std::unexpected(std::string("relative URL without a base"));
  WebUrl url;
  for (char c : rest.substr(0, colon)) url.scheme += lower(c);
  const auto fallback_port = default_port(url.scheme);
  if (!fallback_port) return std::unexpected(std::string("unsupported URL scheme"));
  rest.remove_prefix(colon + 1);

  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  const auto authority_end = std::min(rest.find_first_of("/\\?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);

  // The last "@" ends the user information; earlier ones belong to it.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const auto userinfo = authority.substr(0, at);
    // The first colon splits, so later ones belong to the password: "u:p:q" gives "p%3Aq".
    const auto separator = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, separator), kUserinfoSet);
    if (separator != std::string_view::npos)
      url.password = percent_encode(userinfo.substr(separator + 1), kUserinfoSet);
    authority.remove_prefix(at + 1);
  }

  // Finds the first colon outside brackets, because those inside belong to an IPv6 address: for
  // "[::1]:8080" it is index 5.
  std::size_t port_colon = std::string_view::npos;
  for (std::size_t i = 0, depth = 0; i < authority.size() && port_colon == std::string_view::npos; ++i) {
    if (authority[i] == '[')
      depth = 1;
    else if (authority[i] == ']')
      depth = 0;
    else if (authority[i] == ':' && depth == 0)
      port_colon = i;
  }
  const auto host_text = authority.substr(0, port_colon);
  if (host_text.empty()) return std::unexpected(std::string("empty host"));
  auto host = parse_url_host(host_text);
  if (!host) return std::unexpected(std::move(host.error()));
  url.host = std::move(*host);
  if (port_colon != std::string_view::npos) {
    auto port = parse_port(authority.substr(port_colon + 1), *fallback_port);
    if (!port) return std::unexpected(std::move(port.error()));
    url.port = *port;
  }

  // A "#" before any "?" ends the path and leaves no query: "/p#a?b" gives just "/p".
  const auto path_end = std::min(rest.find_first_of("?#"), rest.size());
  url.path = parse_path(rest.substr(0, path_end));
  rest.remove_prefix(path_end);
  if (!rest.empty() && rest.front() == '?') {
    rest.remove_prefix(1);
    url.query = percent_encode(rest.substr(0, std::min(rest.find('#'), rest.size())), kQuerySet);
  }
  return url;
}

}  // namespace ve::pioneer_api
