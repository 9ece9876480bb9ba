/*
 * Sends a GET and follows its redirects in a loop, building a fresh request for each hop, so that
 * the decision to attach the key is made anew for each URL. One deadline, fixed before the first
 * request, covers the whole chain. The header helpers serve both the redirect loop and
 * response_charset, which reads the finished response.
 */
#include "src/poller/courier_transport.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "src/platform/net/url_parts.hpp"

namespace ve::poller {
namespace {

using Clock = std::chrono::steady_clock;

// The four-iterator form of std::equal also compares lengths, so a prefix does not match. The
// unsigned parameters matter because tolower is undefined for negative values.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The first match wins. The view points into the response, which must outlive it.
std::optional<std::string_view> header(const platform::HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (same_name(key, name)) return std::string_view(value);
  return std::nullopt;
}

// Other 3xx codes, such as 304, are final answers.
bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The explicit length 3 keeps the NUL in the set; without it the literal would end there and a NUL
// would pass.
bool safe_header_value(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::expected<platform::HttpResponse, std::string> courier_get(std::string_view url,
                                                               const settings::CourierSettings& courier,
                                                               platform::HttpConnections* connections,
                                                               const CourierTimeouts& timeouts) {
  if (!safe_header_value(courier.api_key)) return std::unexpected(std::string("invalid value for header ApiKey"));
  const auto courier_origin = platform::url_origin(courier.api_url);
  const auto deadline = Clock::now() + timeouts.total;

  std::string current(url);
  // `hop` counts the redirects followed: values 0 to 10 allow eleven requests, and a redirect in
  // the eleventh answer is the error.
  for (int hop = 0;; ++hop) {
    // The cast drops fractions, so less than a millisecond counts as nothing left and no request
    // goes out with a limit of zero.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= std::chrono::milliseconds::zero()) return std::unexpected(std::string("Timeout was reached"));
    platform::HttpRequest request{.method = "GET", .url = current, .connections = connections};
    // With the default limits and 100 s used up, 20 s are left, and connecting gets 20 s instead
    // of 30.
    request.connect_timeout = std::min(timeouts.connect, left);
    request.total_timeout = left;
    // The first test keeps the key back when api_url has no origin; two missing origins must not
    // count as a match.
    if (courier_origin && platform::url_origin(current) == courier_origin)
      request.headers.emplace_back("ApiKey", courier.api_key);

    auto response = platform::send_http_request(request);
    if (!response || !is_redirect(response->status)) return response;
    const auto location = header(*response, "Location");
    if (!location) return response;
    if (hop == kMaxRedirects)
      return std::unexpected("too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
    // A Location may be relative, so it is resolved against the URL that sent it, not the first
    // one.
    auto next = platform::resolve_url(current, *location);
    if (!next) return std::unexpected("unusable redirect location: " + std::string(*location));
    current = std::move(*next);
  }
}

std::string response_charset(const platform::HttpResponse& response) {
  const auto type = header(response, "Content-Type");
  if (!type) return {};
  std::string_view rest = *type;
  // Each turn drops everything up to the next semicolon, the media type first. "text/plain;
  // charset=utf-8" leaves " charset=utf-8", and "utf-8" is returned.
  for (auto semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
    rest.remove_prefix(semicolon + 1);
    std::string_view parameter = rest.substr(0, rest.find(';'));
    while (!parameter.empty() && parameter.front() == ' ') parameter.remove_prefix(1);
    // More than 8 characters means that something follows "charset="; a bare "charset=" is passed
    // over and the search goes on.
    if (parameter.size() > 8 && same_name(parameter.substr(0, 8), "charset=")) {
      parameter.remove_prefix(8);
      while (!parameter.empty() && parameter.back() == ' ') parameter.remove_suffix(1);
      return std::string(parameter);
    }
  }
  return {};
}

}  // namespace ve::poller
