// A blocking HTTP(S) client for one request at a time; run it on a task, never
// on the UI thread. TLS peers are always verified, host name included, against
// the system's roots, or against the bundle that SSL_CERT_FILE names.
#pragma once
#include <atomic>
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ve::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;              // sent in this order
  std::optional<std::string> body;  // bytes as they are
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{60'000};
  // Set from another thread to end the request early.
  const std::atomic<bool>* cancelled = nullptr;
};

struct HttpResponse {
  long status = 0;
  std::string status_text;  // reason phrase; empty on HTTP/2
  HttpHeaders headers;      // of the final response, in arrival order
  std::string body;
  std::string url;  // where the response came from
};

// Redirects are not followed: a 3xx comes back as the response. Failures are
// plain texts ("Couldn't connect to server: ...", "request cancelled").
std::expected<HttpResponse, std::string> send_http_request(const HttpRequest& request);

}  // namespace ve::platform
