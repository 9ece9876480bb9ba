// handle_pioneer_api_request against a loopback PioneerRx that records every
// request, with the saved PioneerRx settings pointing at it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>

#include "src/pioneer_api/http_error.hpp"
#include "src/pioneer_api/pioneer_post.hpp"
#include "src/platform/desktop/credential_store.hpp"
#include "tests/pioneer_api/command_support.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::pioneer_api {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kPath = "/api/enterprise/method/process";
const json kHeaders = {{"prx-timestamp", "2025-03-04T15:06:07.482Z"},
                       {"prx-signature", "SIGNATURE-FROM-THE-PAGE=="},
                       {"prx-api-key", "VENDOR1234"},
                       {"Content-Type", "text/plain"}};

class PioneerRelay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = testing::KeyringDaemon::start();
    if (started)
      keyring_ = std::move(*started);
    else
      keyring_error_ = started.error();
  }
  static void TearDownTestSuite() { keyring_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(keyring_) << keyring_error_;
    const std::string key = "shared-secret";
    auto stored =
        platform::secret_service_store()->set(std::string(config::identifier), "pioneer-api-key",
                                              std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    ASSERT_TRUE(stored) << stored.error().message;
    save_api_url(peer().origin() + "/api/");
    (void)peer().received();
  }

  void save_api_url(const std::string& url) {
    auto file = testing::front_end_settings("PioneerApi");
    file["settings"]["pharmacy"]["settings"]["apiUrl"] = url;
    home_.write_json(file);
  }
  testing::PioneerPeer& peer() { return world_.peer; }
  std::string url(const std::string& path = kPath) { return peer().origin() + path; }
  std::string call(const std::string& request_url, const std::string& payload, const json& headers = kHeaders) {
    return testing::call_command(app_, "handle_pioneer_api_request",
                                 {{"requestUrl", request_url}, {"payloadString", payload}, {"headers", headers}});
  }

  static inline std::unique_ptr<testing::KeyringDaemon> keyring_;
  static inline std::string keyring_error_;
  testing::PioneerWorld& world_ = testing::PioneerWorld::get();
  testing::SettingsHome home_;
  testing::FakeApp app_{{}, 2};
};

const std::string kTag = "ERROR [PioneerAPI][handle_pioneer_api_request] ";
const std::string kHeadersLine =
    kTag +
    R"(Headers: {"prx-timestamp":"2025-03-04T15:06:07.482Z","prx-signature":"[REDACTED]","prx-api-key":"[REDACTED]"})";

TEST_F(PioneerRelay, PostsThePagesBodyAndHeadersUnchanged) {
  const std::string payload =
      R"({"MethodName":"SaleTransactionUpdateProofOfDelivery","Version":"1.0","ParameterCollection":[)"
      R"({"Name":"ProofOfDeliveryDocument","Value":"iVBORw0KGgo="},{"Name":"Note","Value":"caf\u00e9 \u20ac"}]})";
  peer().answer(kPath, {.status = 200, .body = R"({"Result":"ok"})"});
  testing::LogCapture capture;
  EXPECT_EQ(call(url(), payload), R"(resolve "{\"Result\":\"ok\"}")");

  const auto received = peer().received();
  ASSERT_EQ(received.size(), 1u);
  const auto& request = received[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, kPath);
  EXPECT_EQ(request.body, payload);
  EXPECT_THAT(request.header_names(), ElementsAre("Host", "Accept", "prx-timestamp", "prx-signature", "prx-api-key",
                                                  "Content-Type", "Content-Length"));
  EXPECT_EQ(request.header("prx-timestamp"), "2025-03-04T15:06:07.482Z");
  EXPECT_EQ(request.header("prx-signature"), "SIGNATURE-FROM-THE-PAGE==");
  EXPECT_EQ(request.header("prx-api-key"), "VENDOR1234");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_THAT(testing::pioneer_log_lines(capture.text()), IsEmpty());

  // The array form of the headers, and an empty body, which is still JSON-typed.
  EXPECT_EQ(call(url(), "", json::array({"t", "s", "k"})), R"(resolve "{\"Result\":\"ok\"}")");
  const auto second = peer().received().at(0);
  EXPECT_EQ(second.body, "");
  EXPECT_EQ(second.header("prx-timestamp"), "t");
  EXPECT_EQ(second.header("Content-Type"), "application/json");
}

TEST_F(PioneerRelay, AnswersUnchangedAndLogsOnlyUnwelcomeOnes) {
  struct Case {
    std::string name;
    testing::ScriptedAnswer answer;
    std::string resolved;
    bool logged;
  };
  for (const auto& c : std::vector<Case>{
           {"a plain answer", {.status = 200, .body = "done", .content_type = "text/plain"}, "done", false},
           {"a JSON array", {.status = 200, .body = "[1,2]"}, "[1,2]", false},
           {"a blank errorMessage",
            {.status = 200, .body = R"({"errorMessage":" \n "})"},
            R"({"errorMessage":" \n "})",
            false},
           {"a null errorMessage",
            {.status = 200, .body = R"({"errorMessage":null})"},
            R"({"errorMessage":null})",
            false},
           {"an errorMessage",
            {.status = 200, .body = R"({"errorMessage":"Sale not found"})"},
            R"({"errorMessage":"Sale not found"})",
            true},
           {"not found", {.status = 404, .body = "missing"}, "missing", true},
           {"Latin-1",
            {.status = 500, .body = "caf\xe9", .content_type = "text/plain; charset=iso-8859-1"},
            "caf\u00e9",
            true},
       }) {
    SCOPED_TRACE(c.name);
    peer().answer(kPath, c.answer);
    testing::LogCapture capture;
    EXPECT_EQ(call(url(), R"({"MethodName":"M"})"), "resolve " + json(c.resolved).dump());
    const auto lines = testing::pioneer_log_lines(capture.text());
    if (c.logged) {
      EXPECT_THAT(lines, ElementsAre(kTag + "Request failed", kTag + "URL: " + url(), kHeadersLine,
                                     kTag + R"(Payload: {"MethodName":"M"})",
                                     kTag + "Response status: " + std::to_string(c.answer.status),
                                     kTag + "Response body: " + c.resolved));
    } else {
      EXPECT_THAT(lines, IsEmpty());
    }
  }
}

TEST_F(PioneerRelay, TheLogHidesSecretsCredentialsAndForgedLines) {
  peer().answer(kPath, {.status = 500, .body = "oops"});
  testing::LogCapture capture;
  const std::string with_userinfo = "https://pharmacy:pa55@api.localhost:" + std::to_string(peer().port()) + kPath;
  const std::string payload = R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"SECRET-DOC"}]})";
  EXPECT_EQ(call(with_userinfo, payload), R"(resolve "oops")");
  EXPECT_EQ(peer().received().at(0).body, payload);

  // A header value that would start a log line of its own fails before sending.
  json forged = kHeaders;
  forged["prx-timestamp"] = "2025\r\n[injected] line";
  const std::string outcome = call(url(), "{}", forged);
  EXPECT_EQ(outcome, R"(reject "builder error [kind: builder] [sources: invalid value for header prx-timestamp]")");
  EXPECT_THAT(peer().received(), IsEmpty());

  const std::string text = capture.text();
  const auto lines = testing::pioneer_log_lines(text);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], kTag + "URL: https://***@api.localhost:" + std::to_string(peer().port()) + kPath);
  EXPECT_EQ(
      lines[3],
      kTag + R"(Payload: {"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"[REDACTED:10 chars]"}]})");
  EXPECT_EQ(
      lines[8],
      kTag +
          R"(Headers: {"prx-timestamp":"2025\r\n[injected] line","prx-signature":"[REDACTED]","prx-api-key":"[REDACTED]"})");
  EXPECT_EQ(lines[10],
            kTag + "Transport error: builder error [kind: builder] [sources: invalid value for header prx-timestamp]");
  for (const char* secret : {"pa55", "SECRET-DOC", "SIGNATURE-FROM-THE-PAGE", "VENDOR1234", "shared-secret"})
    EXPECT_THAT(text, Not(HasSubstr(secret)));
  EXPECT_THAT(text, Not(HasSubstr("\n[injected]")));
}

TEST_F(PioneerRelay, SendsOnlyToTheSavedPioneerOriginOverHttps) {
  const std::string port = std::to_string(peer().port());
  struct Case {
    std::string name;
    std::string request_url;
    std::string outcome;
  };
  for (const auto& c : std::vector<Case>{
           {"clear text", "http://api.localhost:" + port + kPath,
            R"(reject "PioneerRx requests must use https: http://api.localhost:)" + port + kPath + "\""},
           {"another host", "https://other.localhost:" + port + kPath,
            R"(reject "PioneerRx requests go only to https://api.localhost:)" + port +
                ", not to https://other.localhost:" + port + kPath + "\""},
           {"another port", "https://api.localhost:1" + std::string(kPath),
            R"(reject "PioneerRx requests go only to https://api.localhost:)" + port +
                ", not to https://api.localhost:1" + kPath + "\""},
       }) {
    SCOPED_TRACE(c.name);
    testing::LogCapture capture;
    EXPECT_EQ(call(c.request_url, "{}"), c.outcome);
    EXPECT_THAT(peer().received(), IsEmpty());
    const auto lines = testing::pioneer_log_lines(capture.text());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARN [PioneerAPI][handle_pioneer_api_request] Request refused: " +
                            json::parse(c.outcome.substr(7)).get<std::string>());
  }

  // The backslash ends the host, as a browser reads it, so this is the saved origin
  // and the path is sent as that reading writes it.
  EXPECT_EQ(call("https://api.localhost:" + port + "\\@evil.localhost/", "{}"),
            R"(resolve "no script for /@evil.localhost/")");
  EXPECT_EQ(peer().received().at(0).target, "/@evil.localhost/");
}

TEST_F(PioneerRelay, RejectsWhenItCannotTellWhereToSend) {
  testing::LogCapture capture;
  EXPECT_EQ(call("api/enterprise/method/process", "{}"),
            R"(reject "builder error [kind: builder] [sources: relative URL without a base]")");
  save_api_url("pioneer.localhost");
  EXPECT_EQ(call(url(), "{}"), R"(reject "The saved PioneerRx API URL is not valid: relative URL without a base")");
  home_.write("{}");
  EXPECT_EQ(call(url(), "{}"),
            R"(reject "Cannot read the PioneerRx settings: Parsing error: Pioneer settings not configured")");
  EXPECT_THAT(peer().received(), IsEmpty());

  const auto lines = testing::pioneer_log_lines(capture.text());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], kTag + "URL: api/enterprise/method/process");
  EXPECT_EQ(lines[3], kTag + "Payload: {}");
  EXPECT_EQ(lines[4], kTag + "Transport error: builder error [kind: builder] [sources: relative URL without a base]");
}

TEST_F(PioneerRelay, HeadersThatDoNotReadRejectTheCallBeforeAnyRequest) {
  const std::string prefix = "invalid args `headers` for command `handle_pioneer_api_request`: ";
  json without_signature = kHeaders;
  without_signature.erase("prx-signature");
  json null_key = kHeaders;
  null_key["prx-api-key"] = nullptr;
  for (const auto& [headers, reason] : std::vector<std::pair<json, std::string>>{
           {without_signature, "missing field `prx-signature`"},
           {json::object(), "missing field `prx-timestamp`"},
           {null_key, "invalid type: null, expected a string"},
           {"prx", "invalid type: string \\\"prx\\\", expected struct Payload"},
           {json::array({"t", "s"}), "invalid length 2, expected struct Payload with 3 elements"},
       }) {
    EXPECT_EQ(call(url(), "{}", headers), "reject \"" + prefix + reason + "\"");
  }
  EXPECT_THAT(peer().received(), IsEmpty());
}

TEST_F(PioneerRelay, AnAnswerCutShortRejectsWithItsStatusLogged) {
  peer().answer(kPath, {.status = 200, .body = "partial", .cut = true});
  testing::LogCapture capture;
  const std::string outcome = call(url(), "{}");
  EXPECT_TRUE(outcome.starts_with(R"(reject "request or response body error [kind: body] [sources: )")) << outcome;
  const auto lines = testing::pioneer_log_lines(capture.text());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], kTag + "Response status: 200");
  EXPECT_TRUE(lines[5].starts_with(kTag + "Transport error: request or response body error [kind: body]")) << lines[5];
}

// The commands' own limits are minutes long; the same request with short ones.
TEST_F(PioneerRelay, TimeOutsAreToldApart) {
  peer().answer("/slow", {.status = 200, .body = "late", .delay_seconds = 3});
  auto slow =
      post_to_pioneer(url("/slow"), {}, "", {.connect = std::chrono::seconds(5), .total = std::chrono::seconds(1)});
  ASSERT_FALSE(slow);
  EXPECT_THAT(describe_http_error(slow.error(), url("/slow")),
              HasSubstr("error sending request for url (" + url("/slow") + ") [kind: request, timeout] [sources: "));

  testing::SilentListener silent;  // takes the connection, never answers the TLS handshake
  const std::string silent_url = "https://api.localhost:" + std::to_string(silent.port()) + "/";
  auto stalled =
      post_to_pioneer(silent_url, {}, "", {.connect = std::chrono::seconds(1), .total = std::chrono::seconds(5)});
  ASSERT_FALSE(stalled);
  EXPECT_THAT(describe_http_error(stalled.error(), silent_url), HasSubstr("[kind: request, connect, timeout]"));
}

}  // namespace
}  // namespace ve::pioneer_api
