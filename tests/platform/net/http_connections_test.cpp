#include "src/platform/net/http_connections.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "src/platform/net/http_client.hpp"
#include "tests/support/https_peer.hpp"

namespace ve {
namespace {

// The requests of one pass over real TLS: what they share and what they still check.
class HttpConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    trusted = folder.path() / "trusted.pem";
    std::filesystem::copy_file(certificates.ca, trusted);
    setenv("SSL_CERT_FILE", trusted.c_str(), 1);
  }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  static std::string url(const testing::HttpsPeer& server) {
    return "https://api.localhost:" + std::to_string(server.port()) + "/echo";
  }
  // The client port the server saw, which stays the same on a connection kept open.
  static long client_port(platform::HttpConnections* connections, const testing::HttpsPeer& server) {
    auto answer = platform::send_http_request({.url = url(server), .connections = connections});
    if (!answer) throw std::runtime_error(answer.error());
    return nlohmann::json::parse(answer->body).at("client_port").get<long>();
  }

  testing::TempFolder folder;
  testing::TestCertificates certificates{folder.path()};
  testing::HttpsPeer peer{certificates.server_cert, certificates.server_key};
  std::filesystem::path trusted;
};

TEST_F(HttpConnections, RequestsOfOnePassShareOneConnection) {
  platform::HttpConnections pass;
  const long first = client_port(&pass, peer);
  EXPECT_EQ(client_port(&pass, peer), first);
  EXPECT_EQ(client_port(&pass, peer), first);
  // Requests on their own, and those of another pass, open connections of their own.
  EXPECT_NE(client_port(nullptr, peer), first);
  platform::HttpConnections other;
  EXPECT_NE(client_port(&other, peer), first);
}

TEST_F(HttpConnections, TrustIsReadOncePerPass) {
  platform::HttpConnections pass;
  ASSERT_NO_THROW(client_port(&pass, peer));
  // A second server means a new TLS handshake, checked against what the pass read.
  testing::HttpsPeer second{certificates.server_cert, certificates.server_key};
  std::filesystem::remove(trusted);
  EXPECT_NO_THROW(client_port(&pass, second));
  EXPECT_THROW(client_port(nullptr, second), std::runtime_error);
  platform::HttpConnections next_pass;
  EXPECT_THROW(client_port(&next_pass, second), std::runtime_error);
}

TEST_F(HttpConnections, StillRefusesServersNobodyTrusts) {
  testing::HttpsPeer stranger{certificates.stranger_cert, certificates.stranger_key};
  platform::HttpConnections pass;
  ASSERT_NO_THROW(client_port(&pass, peer));
  auto answer = platform::perform_http_request({.url = url(stranger), .connections = &pass});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().stage, platform::HttpFailure::Stage::Connect) << answer.error().text();
  // A name the certificate does not carry is refused as well.
  auto by_address = platform::perform_http_request(
      {.url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/echo", .connections = &pass});
  ASSERT_FALSE(by_address);
  EXPECT_EQ(by_address.error().stage, platform::HttpFailure::Stage::Connect) << by_address.error().text();
}

TEST_F(HttpConnections, TimeOutsStayPerRequest) {
  platform::HttpConnections pass;
  ASSERT_NO_THROW(client_port(&pass, peer));
  using namespace std::chrono_literals;
  const auto base = "https://api.localhost:" + std::to_string(peer.port());
  auto slow = platform::perform_http_request({.url = base + "/slow", .total_timeout = 300ms, .connections = &pass});
  ASSERT_FALSE(slow);
  EXPECT_TRUE(slow.error().timed_out) << slow.error().text();
  EXPECT_NO_THROW(client_port(&pass, peer));
}

}  // namespace
}  // namespace ve
