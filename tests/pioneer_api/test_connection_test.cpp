// test_pioneer_connection against a loopback PioneerRx that records every request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "src/pioneer_api/signing.hpp"
#include "tests/pioneer_api/command_support.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::pioneer_api {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The whole request target expected by the tests, whatever path, query or fragment the base URL
// carried.
constexpr const char* kPath = "/api/enterprise/IsAuthenticated";
// The non-ASCII letter makes the signing key more than plain ASCII, so the signature comparison
// also covers how the key's characters are encoded.
constexpr const char* kSharedKey = "shared-\u00e9-key";
constexpr const char* kVendorKey = "VENDOR1234";

class TestPioneerConnection : public ::testing::Test {
 protected:
  // The peer belongs to a world shared between tests, and some tests leave its recorded requests
  // unread. Reading and discarding them here lets a test count on `received()` holding just its
  // own requests, as the size check and `.at(0)` below do.
  void SetUp() override { (void)peer().received(); }

  testing::PioneerPeer& peer() { return world_.peer; }
  // Runs the command through the fake app and returns its outcome as one string: "resolve " or
  // "reject " followed by the JSON form of the value. Tests that don't care about the vendor key
  // take the default.
  std::string call(const std::string& base_url, const std::string& private_key = kVendorKey) {
    return testing::call_command(app_, "test_pioneer_connection",
                                 {{"apiKey", kSharedKey}, {"privateKey", private_key}, {"baseUrl", base_url}});
  }

  // A reference to the shared world, so its peers and their ports stay the same from one test to
  // the next.
  testing::PioneerWorld& world_ = testing::PioneerWorld::get();
  testing::FakeApp app_{{}, 2};
};

TEST_F(TestPioneerConnection, PostsTheSignedCheckToTheOriginOfTheBaseUrl) {
  peer().answer(kPath, {.status = 200, .body = "true"});
  testing::LogCapture capture;
  // Surrounding blanks, path, query and fragment must all fall away, leaving scheme, host and port
  // for `kPath` to be appended to. The answer is the JSON string "true", not a boolean.
  EXPECT_EQ(call("  " + peer().origin() + "/api/?x=1#top \n"), R"(resolve "true")");

  const auto received = peer().received();
  // Fatal on purpose: the next line indexes the list.
  ASSERT_EQ(received.size(), 1u);
  const auto& request = received[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, kPath);
  EXPECT_EQ(request.body, "");
  // `ElementsAre` fixes the order as well as the set, so an added default header such as
  // User-Agent would fail here.
  EXPECT_THAT(request.header_names(),
              ElementsAre("Host", "Accept", "prx-timestamp", "prx-signature", "prx-api-key", "Content-Length"));
  EXPECT_EQ(request.header("Accept"), "*/*");
  // A missing header becomes an empty string, which fails the pattern below instead of
  // dereferencing an empty optional.
  const std::string timestamp = request.header("prx-timestamp").value_or("");
  // The fraction may be absent or have 3, 6 or 9 digits, and the offset must be spelled out: a
  // time ending in "05.123+00:00" passes, while "05.12+00:00" or a trailing "Z" does not.
  EXPECT_TRUE(
      std::regex_match(timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << timestamp;
  // Only the shared key enters the signature; it never travels itself.
  EXPECT_EQ(request.header("prx-signature"), pioneer_signature(timestamp, kSharedKey));
  EXPECT_EQ(request.header("prx-api-key"), kVendorKey);
  EXPECT_THAT(testing::pioneer_log_lines(capture.text()), IsEmpty());
}

TEST_F(TestPioneerConnection, AnswersWithTheBodyAsReadAndLogsAnythingButTrue) {
  // Twice the 10000 characters that the log keeps of a body, so the truncation is exercised.
  const std::string page(20000, 'h');
  struct Case {
    std::string name;
    testing::ScriptedAnswer answer;
    bool logged;
  };
  // Nothing is logged when the status is 200 and the body is "true" apart from a trailing line
  // break. Different capitals or a 401 with the right word do get logged, yet the call still
  // resolves with the body in all five cases.
  for (const auto& c : std::vector<Case>{
           {"true with a line break", {.status = 200, .body = "true\n"}, false},
           {"true in capitals", {.status = 200, .body = "TRUE"}, true},
           {"true from a refusal", {.status = 401, .body = "true"}, true},
           {"an error page", {.status = 500, .body = page, .content_type = "text/html"}, true},
           {"Latin-1 answer",
            {.status = 200, .body = "caf\xe9", .content_type = "text/plain; charset=ISO-8859-1"},
            true},
       }) {
    SCOPED_TRACE(c.name);
    peer().answer(kPath, c.answer);
    testing::LogCapture capture;
    // The answer's charset decides the decoding: the single byte 0xE9 in Latin-1 must reach the
    // caller as U+00E9. The other bodies come back unchanged.
    const std::string body = c.answer.content_type.ends_with("ISO-8859-1") ? "caf\u00e9" : c.answer.body;
    // `dump()` supplies the quotes and escapes, so the line break in the first case is expected as
    // a backslash and an n.
    EXPECT_EQ(call(peer().origin()), "resolve " + json(body).dump());
    const auto lines = testing::pioneer_log_lines(capture.text());
    if (!c.logged) {
      EXPECT_THAT(lines, IsEmpty());
      continue;
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3],
              "ERROR [PioneerAPI][test_pioneer_connection] Response status: " + std::to_string(c.answer.status));
    // For the 20000-character page, 10000 are kept and 20000 - 10000 = 10000 are reported as cut.
    // Shorter bodies are expected whole.
    const std::string logged_body = body.size() > 10000 ? body.substr(0, 10000) + "... [truncated 10000 chars]" : body;
    EXPECT_EQ(lines[4], "ERROR [PioneerAPI][test_pioneer_connection] Response body: " + logged_body);
  }
}

TEST_F(TestPioneerConnection, LogsTheBlockWithoutAnySecret) {
  peer().answer(kPath, {.status = 403, .body = "denied"});
  testing::LogCapture capture;
  EXPECT_EQ(call(peer().origin() + "/x"), R"(resolve "denied")");
  // `at(0)` throws if no request arrived, which fails the test rather than reading past the end.
  const auto request = peer().received().at(0);
  const std::string timestamp = *request.header("prx-timestamp");
  const std::string text = capture.text();
  const std::string tag = "ERROR [PioneerAPI][test_pioneer_connection] ";
  // The timestamp stays readable while the signature and vendor key are masked, and the URL shows
  // the address really called, without the "/x" of the base URL.
  EXPECT_THAT(testing::pioneer_log_lines(text),
              ElementsAre(tag + "Request failed", tag + "URL: " + peer().origin() + kPath,
                          tag + R"(Headers: {"prx-timestamp":")" + timestamp +
                              R"(","prx-signature":"[REDACTED]","prx-api-key":"[REDACTED]"})",
                          tag + "Response status: 403", tag + "Response body: denied"));
  // The search covers the whole captured log, not just the lines of this command. The signature is
  // taken from the request that was sent, so the very value on the wire is looked for.
  for (const auto& secret : {std::string(kSharedKey), std::string(kVendorKey), *request.header("prx-signature")})
    EXPECT_THAT(text, Not(HasSubstr(secret)));
}

TEST_F(TestPioneerConnection, RefusesWhatItMustNotSend) {
  struct Case {
    std::string name;
    std::string base_url;
    std::string private_key;
    std::string outcome;
    bool logged;
  };
  const std::string port = std::to_string(peer().port());
  // The first two cases fail on the URL itself, before there is a request to describe, and log
  // nothing. The third has a good URL but a header value that cannot be built, so the request
  // block is logged. In the clear-text case the user and password must come back as "***" and the
  // path must be gone.
  for (const auto& c : std::vector<Case>{
           {"a bare host", "api.localhost", kVendorKey, R"(reject "relative URL without a base")", false},
           {"clear text", "http://user:pw@api.localhost:" + port + "/api", kVendorKey,
            R"(reject "The PioneerRx API URL must use https: http://***@api.localhost:)" + port + "\"", false},
           {"a key with a line break", peer().origin(), "VENDOR\r\nX-Injected: 1",
            R"(reject "builder error [kind: builder] [sources: invalid value for header prx-api-key]")", true},
       }) {
    SCOPED_TRACE(c.name);
    testing::LogCapture capture;
    EXPECT_EQ(call(c.base_url, c.private_key), c.outcome);
    EXPECT_THAT(peer().received(), IsEmpty());
    const auto lines = testing::pioneer_log_lines(capture.text());
    if (c.logged) {
      // One line fewer than for an answered request: a single transport error stands in place of
      // status and body.
      ASSERT_EQ(lines.size(), 4u);
      // Dropping the 7 characters of "reject " leaves a JSON string, and parsing it gives the bare
      // text expected in the log.
      EXPECT_EQ(lines[3], "ERROR [PioneerAPI][test_pioneer_connection] Transport error: " +
                              json::parse(c.outcome.substr(7)).get<std::string>());
    } else {
      EXPECT_THAT(lines, IsEmpty());
    }
  }
}

TEST_F(TestPioneerConnection, TransportFailuresRejectWithTheirDescription) {
  const std::string untrusted = "https://api.localhost:" + std::to_string(world_.untrusted.port());
  struct Case {
    std::string name;
    std::string base_url;
    std::string starts_with;
  };
  // Just the beginning of each message is compared, since what follows "sources:" comes from lower
  // layers and may differ between machines.
  for (const auto& c : std::vector<Case>{
           {"refused connection", "https://api.localhost:1",
            "error sending request for url (https://api.localhost:1/api/enterprise/IsAuthenticated) "
            "[kind: request, connect] [sources: Couldn't connect to server -> "},
           {"untrusted certificate", untrusted,
            "error sending request for url (" + untrusted + kPath + ") [kind: request, connect] [sources: "},
       }) {
    SCOPED_TRACE(c.name);
    testing::LogCapture capture;
    const std::string outcome = call(c.base_url);
    // Must hold before `substr(7)` and the JSON parse below, which rely on this prefix.
    ASSERT_TRUE(outcome.starts_with("reject ")) << outcome;
    const std::string text = json::parse(outcome.substr(7)).get<std::string>();
    EXPECT_TRUE(text.starts_with(c.starts_with)) << text;
    const auto lines = testing::pioneer_log_lines(capture.text());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "ERROR [PioneerAPI][test_pioneer_connection] URL: " + c.base_url + kPath);
    EXPECT_EQ(lines[3], "ERROR [PioneerAPI][test_pioneer_connection] Transport error: " + text);
  }
}

}  // namespace
}  // namespace ve::pioneer_api
