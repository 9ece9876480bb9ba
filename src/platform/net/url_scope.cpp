/*
 * Decides by allow and deny patterns whether a URL may be requested. The pattern's scheme is split
 * off first, and a URL with control characters, blanks or backslashes is refused. A scheme-wide
 * pattern then compares schemes alone; a domain pattern has libcurl parse the URL and compares
 * scheme and host. A URL that cannot be read counts as no match.
 */
#include "src/platform/net/url_scope.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace ve::platform {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Controls, blanks and backslashes are where URL parsers part ways; such a URL
// is refused rather than guessed at.
bool plainly_written(std::string_view url) {
  // The test includes NUL, at which the C string handed to libcurl would otherwise end; bytes
  // above 0x7f pass.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; });
}

// The scheme as RFC 3986 writes it (a letter, then letters, digits, "+", "-", "."), lower-cased.
std::optional<std::string> scheme_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  for (char c : url.substr(1, colon - 1))
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  return lower(url.substr(0, colon));
}

struct SchemeAndHost {
  std::string scheme, host;
};

std::optional<SchemeAndHost> parse_with_curl(std::string_view url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle) return std::nullopt;
  // The flag lets libcurl parse schemes it cannot send, so patterns are not limited to those it
  // supports.
  if (curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  std::optional<SchemeAndHost> out;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK)
    out = SchemeAndHost{lower(scheme), lower(host)};
  // Either may be null here, which curl_free accepts; host stays null when reading the scheme
  // fails.
  curl_free(scheme);
  curl_free(host);
  return out;
}

// One or more non-empty labels, then "." + domain.
bool host_below(std::string_view host, std::string_view domain) {
  if (host.size() <= domain.size() + 1 || !host.ends_with(domain)) return false;
  // For host "a.b.example.com" and domain "example.com" this is "a.b.", then "a.b" without its
  // dot; "notexample.com" leaves "not" and fails for want of the dot.
  std::string_view labels = host.substr(0, host.size() - domain.size());
  if (!labels.ends_with('.')) return false;
  labels.remove_suffix(1);
  return !labels.empty() && !labels.starts_with('.') && !labels.ends_with('.') &&
         labels.find("..") == std::string_view::npos;
}

}  // namespace

bool url_matches(std::string_view pattern, std::string_view url) {
  auto pattern_scheme = scheme_of(pattern);
  if (!pattern_scheme || !plainly_written(url)) return false;
  std::string_view rest = pattern.substr(pattern_scheme->size() + 1);

  // No host is needed here, so URLs without one match too.
  if (rest == "*" || rest == "//*") return scheme_of(url) == pattern_scheme;

  constexpr std::string_view any_label = "//*.";
  if (!rest.starts_with(any_label)) return false;
  std::string domain = lower(rest.substr(any_label.size()));
  // The domain must be a bare name: a second wildcard, a port or a path makes the pattern match
  // nothing.
  if (domain.empty() || domain.find_first_of("*/?#@:") != std::string::npos) return false;
  auto parsed = parse_with_curl(url);
  return parsed && parsed->scheme == *pattern_scheme && host_below(parsed->host, domain);
}

// A deny match outweighs an allow match, whatever their order; an empty allow list permits
// nothing.
bool scope_permits(const config::Scope& scope, std::string_view url) {
  auto matches = [url](const std::string& pattern) { return url_matches(pattern, url); };
  return std::any_of(scope.allow.begin(), scope.allow.end(), matches) &&
         std::none_of(scope.deny.begin(), scope.deny.end(), matches);
}

}  // namespace ve::platform
