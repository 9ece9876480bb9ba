// The courier's web API stood in for by tests/peers/courier_server.py over TLS,
// with a certificate for api.localhost from a CA made for the test: tests script
// the answer of each path and read back what the server received.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/platform/net/http_client.hpp"
#include "tests/support/https_peer.hpp"

namespace ve::testing {

struct ReceivedRequest {
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;

  // The name must match exactly, upper and lower case included. When a header is repeated, the
  // first one is returned.
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return v;
    return std::nullopt;
  }
};

// Talks to its server process over the same HTTPS origin that the tests use: scripts go to
// /__script and the record of requests comes from /__log.
class CourierStub {
 public:
  explicit CourierStub(const TestCertificates& certificates)
      : peer_(certificates.server_cert, certificates.server_key, "courier_server.py") {}

  // https://api.localhost:PORT, no trailing slash.
  std::string origin() const { return "https://api.localhost:" + std::to_string(peer_.port()); }

  void answer(const std::string& path, int status, const std::string& body,
              std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "application/json"}},
              int delay_seconds = 0) {
    nlohmann::json script{{"path", path}, {"status", status}, {"body", body}, {"delay", delay_seconds}};
    // Set to an array first, so that an empty list is sent as [] and not as null. Pairs in an
    // array also keep the order and repeated names, which an object would lose.
    script["headers"] = nlohmann::json::array();
    for (auto& [k, v] : headers) script["headers"].push_back({k, v});
    control("POST", "/__script", script.dump());
  }
  void answer_bytes(const std::string& path, int status, const std::string& bytes, const std::string& content_type) {
    nlohmann::json script{{"path", path}, {"status", status}};
    // The nested array() calls are needed: nlohmann::json would turn a braced list of such pairs
    // into an object.
    script["headers"] = nlohmann::json::array({nlohmann::json::array({"Content-Type", content_type})});
    // Sent as a list of numbers, because dump() throws on a string that is not valid UTF-8.
    // Through unsigned char the byte 0xff becomes 255 and not -1.
    script["body_bytes"] = std::vector<unsigned char>(bytes.begin(), bytes.end());
    control("POST", "/__script", script.dump());
  }

  // What arrived since the last call.
  std::vector<ReceivedRequest> received() {
    std::vector<ReceivedRequest> out;
    for (const auto& r : nlohmann::json::parse(control("GET", "/__log", std::nullopt))) {
      ReceivedRequest request{r["path"].get<std::string>(), {}};
      // Each header arrives as an array of name and value.
      for (const auto& h : r["headers"]) request.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
      out.push_back(std::move(request));
    }
    return out;
  }

 private:
  // Throws when the exchange itself fails, so a test does not go on with an answer that was not
  // scripted.
  std::string control(const std::string& method, const std::string& path, std::optional<std::string> body) {
    auto response = platform::send_http_request({.method = method, .url = origin() + path, .body = std::move(body)});
    if (!response) throw std::runtime_error("courier stub: " + response.error());
    return response->body;
  }

  HttpsPeer peer_;
};

}  // namespace ve::testing
