// One GET to the courier's web API or to a link it handed out. Redirects are
// followed here, not by the HTTP client, so that the courier's key goes only to
// the courier: "ApiKey" is attached to a URL of the same origin (scheme, host,
// port) as the configured base URL and to no other, the first URL and every hop
// alike. The key is checked before anything is sent: a line break or NUL in it
// would let it write headers of its own.
#pragma once
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "src/platform/net/http_client.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::poller {

// Limits of one call, redirects included; running out is an ordinary failure.
struct CourierTimeouts {
  std::chrono::milliseconds connect{30'000};
  std::chrono::milliseconds total{120'000};
};

inline constexpr int kMaxRedirects = 10;

// The final response (any status), or the HTTP client's description of the failure.
std::expected<platform::HttpResponse, std::string> courier_get(std::string_view url,
                                                               const settings::CourierSettings& courier,
                                                               platform::HttpConnections* connections,
                                                               const CourierTimeouts& timeouts);

// The charset parameter of the response's Content-Type; empty when it names none.
std::string response_charset(const platform::HttpResponse& response);

}  // namespace ve::poller
