// The PioneerRx web API stood in for by tests/peers/pioneer_server.py over TLS,
// with a certificate for api.localhost from a CA made for the test: tests script
// the answer of each path and read back every request exactly as it arrived.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/platform/net/http_client.hpp"
#include "tests/support/https_peer.hpp"

namespace ve::testing {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;

  std::vector<std::string> header_names() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
  }
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return v;
    return std::nullopt;
  }
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  bool cut = false;  // the body stops short and the connection closes
  int delay_seconds = 0;
};

class PioneerPeer {
 public:
  explicit PioneerPeer(const TestCertificates& certificates)
      : peer_(certificates.server_cert, certificates.server_key, "pioneer_server.py") {}

  // https://api.localhost:PORT, no trailing slash.
  std::string origin() const { return "https://api.localhost:" + std::to_string(peer_.port()); }
  int port() const { return peer_.port(); }

  void answer(const std::string& target, const ScriptedAnswer& answer) {
    nlohmann::json script{
        {"path", target}, {"status", answer.status}, {"cut", answer.cut}, {"delay", answer.delay_seconds}};
    script["headers"] = nlohmann::json::array({nlohmann::json::array({"Content-Type", answer.content_type})});
    script["body_bytes"] = std::vector<unsigned char>(answer.body.begin(), answer.body.end());
    control("POST", "/__script", script.dump());
  }

  // What arrived since the last call.
  std::vector<RecordedRequest> received() {
    std::vector<RecordedRequest> out;
    for (const auto& r : nlohmann::json::parse(control("GET", "/__log", std::nullopt))) {
      RecordedRequest request{r["method"], r["target"], {}, {}};
      for (const auto& h : r["headers"]) request.headers.emplace_back(h[0], h[1]);
      const auto bytes = r["body"].get<std::vector<unsigned char>>();
      request.body.assign(bytes.begin(), bytes.end());
      out.push_back(std::move(request));
    }
    return out;
  }

 private:
  std::string control(const std::string& method, const std::string& path, std::optional<std::string> body) {
    auto response = platform::send_http_request({.method = method, .url = origin() + path, .body = std::move(body)});
    if (!response) throw std::runtime_error("PioneerRx peer: " + response.error());
    return response->body;
  }

  HttpsPeer peer_;
};

}  // namespace ve::testing
