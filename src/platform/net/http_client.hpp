// A blocking HTTP(S) client for one request at a time; run it on a task, never
// on the UI thread. TLS peers are always verified, host name included, against
// the system's roots, or against the bundle that SSL_CERT_FILE names.
#pragma once
#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ve::platform {

class HttpConnections;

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
  // When set, the body goes here piece by piece instead of into the response,
  // with the status and headers of the response it belongs to; false ends the
  // request (failure reason "Failed writing received data to disk/application").
  std::function<bool(long status, const HttpHeaders& headers, std::string_view piece)> body_sink;
  // Connections and trust shared with the other requests of a pass; none: a client of its own.
  HttpConnections* connections = nullptr;
};

struct HttpResponse {
  long status = 0;
  std::string status_text;  // reason phrase; empty on HTTP/2
  HttpHeaders headers;      // of the final response, in arrival order
  std::string body;
  std::string url;  // where the response came from
};

// Why a request failed, for callers that tell the cases apart.
struct HttpFailure {
  // Build: refused before anything was sent (a bad header, method or URL).
  // Connect: no connection came about (name resolution, TCP, TLS handshake).
  // Send: the request was not sent, or no response head came back.
  // Receive: the response head arrived, its body did not.
  enum class Stage { Build, Connect, Send, Receive };
  Stage stage = Stage::Send;
  bool timed_out = false;
  bool cancelled = false;
  std::optional<long> status;  // once the response head has arrived
  std::string reason;          // "Couldn't connect to server"
  std::string detail;          // its particulars, may be empty: "Failed to connect to ... : Connection refused"

  // reason, then ": " and detail when there is one.
  std::string text() const;
};

// Redirects are not followed: a 3xx comes back as the response.
std::expected<HttpResponse, HttpFailure> perform_http_request(const HttpRequest& request);

// The same, with the failure as its text ("Couldn't connect to server: ...",
// "request cancelled").
std::expected<HttpResponse, std::string> send_http_request(const HttpRequest& request);

}  // namespace ve::platform
