// The parts of a URL that decide where a request goes, read with libcurl's URL
// parser, the one that sends the request.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ve::platform {

// Scheme and host lower-cased; the port filled in from the scheme when the URL has none.
struct UrlOrigin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const UrlOrigin&) const = default;
};

// Nothing for a URL that is not absolute or not readable.
std::optional<UrlOrigin> url_origin(std::string_view url);

// `reference` (a redirect's Location, absolute or relative) read against `base`.
std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

}  // namespace ve::platform
