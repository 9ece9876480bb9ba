/*
 * Sends requests through send_http_request to a local TLS server and checks what comes back: the
 * echoed method and body, the empty body of a HEAD answer, and the error texts for an exceeded
 * time limit and a closed port. The suite's setup makes the folder, certificates and peer once and
 * points SSL_CERT_FILE at the generated CA, which both tests rely on when they connect.
 */
#include "src/platform/net/http_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "tests/support/https_peer.hpp"

namespace ve {
namespace {

using namespace std::chrono_literals;

class HttpClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each object needs the one before it: the certificates take the folder's path, and the peer
    // takes the server certificate and key.
    folder = new testing::TempFolder;
    certificates = new testing::TestCertificates(folder->path());
    peer = new testing::HttpsPeer(certificates->server_cert, certificates->server_key);
    setenv("SSL_CERT_FILE", certificates->ca.c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("SSL_CERT_FILE");
    delete peer;
    delete certificates;
    delete folder;
  }
  static std::string url(const std::string& path) {
    return "https://api.localhost:" + std::to_string(peer->port()) + path;
  }

  static testing::TempFolder* folder;
  static testing::TestCertificates* certificates;
  static testing::HttpsPeer* peer;
};

testing::TempFolder* HttpClient::folder = nullptr;
testing::TestCertificates* HttpClient::certificates = nullptr;
testing::HttpsPeer* HttpClient::peer = nullptr;

TEST_F(HttpClient, SendsEachMethodWithItsBody) {
  struct Case {
    const char* method;
    std::optional<std::string> body;
  };
  // The explicit length keeps the zero byte: PATCH sends two bytes, echoed as [0, 255]. A plain
  // literal would end at the zero and give an empty body.
  const Case cases[] = {{"GET", std::nullopt}, {"POST", "a=1"},          {"POST", std::nullopt},
                        {"PUT", "{}"},         {"DELETE", std::nullopt}, {"PATCH", std::string("\0\xff", 2)}};
  for (const auto& c : cases) {
    platform::HttpRequest request{.method = c.method, .url = url("/echo"), .body = c.body};
    auto response = platform::send_http_request(request);
    ASSERT_TRUE(response) << c.method << ": " << response.error();
    auto echo = nlohmann::json::parse(response->body);
    EXPECT_EQ(echo["method"], c.method);
    std::string body = c.body.value_or("");
    // Bodies are compared as arrays of byte values, so 0xff survives the JSON answer. No body and
    // an empty one both read as [].
    EXPECT_EQ(echo["body"], nlohmann::json(std::vector<unsigned char>(body.begin(), body.end()))) << c.method;
  }
  auto head = platform::send_http_request({.method = "HEAD", .url = url("/echo")});
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
}

TEST_F(HttpClient, GivesUpAtItsTimeLimitAndWhenNobodyListens) {
  auto started = std::chrono::steady_clock::now();
  auto slow = platform::send_http_request({.url = url("/slow"), .total_timeout = 1s});
  ASSERT_FALSE(slow);
  EXPECT_NE(slow.error().find("Timeout was reached"), std::string::npos) << slow.error();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);

  int closed_port;
  {
    // The listener only supplies a port number; leaving the block destroys it, so nothing accepts
    // the connection below.
    testing::SilentListener gone;
    closed_port = gone.port();
  }
  auto refused = platform::send_http_request({.url = "https://api.localhost:" + std::to_string(closed_port) + "/"});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("Couldn't connect to server"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace ve
