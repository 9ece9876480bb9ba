/*
 * Tests the page's HTTP service against two local TLS servers, one whose certificate the test CA
 * vouches for and one whose certificate it does not. A request takes several calls: fetch checks
 * the arguments and URL and answers an id, fetch_send waits for the response head, fetch_read_body
 * hands over the bytes and forgets the id, and fetch_cancel ends a request early. The servers and
 * certificates are shared by the suite, while each test gets its own service, built with the scope
 * from the real page access list, and its own SSL_CERT_FILE setting.
 */
#include "src/platform/page_services/http_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "build_settings.hpp"
#include "config/access_list.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/https_peer.hpp"

namespace ve {
namespace {

using nlohmann::json;
using testing::Answer;

// Failure messages use this to show whether the call resolved along with its JSON value.
std::string show(const Answer& a) { return (a.resolved ? "resolved " : "rejected ") + a.value.dump(); }

// A brace list of string pairs would become a JSON object; headers travel as [[name, value], ...].
json pairs(std::initializer_list<std::pair<std::string, std::string>> list) {
  json out = json::array();
  for (const auto& [name, value] : list) out.push_back(json::array({name, value}));
  return out;
}

// SSL_CERT_FILE for the life of a test, then as it was.
class CertFileOverride {
 public:
  explicit CertFileOverride(const std::optional<std::string>& value) {
    // The old value is copied into a string because the pointer from getenv may no longer hold it
    // once setenv or unsetenv has run.
    if (const char* old = std::getenv("SSL_CERT_FILE")) old_ = old;
    value ? setenv("SSL_CERT_FILE", value->c_str(), 1) : unsetenv("SSL_CERT_FILE");
  }
  // An empty old_ means the variable was not set before, so it is removed again and not left as an
  // empty string. Nested overrides unwind correctly because the inner one is destroyed first.
  ~CertFileOverride() { old_ ? setenv("SSL_CERT_FILE", old_->c_str(), 1) : unsetenv("SSL_CERT_FILE"); }

 private:
  std::optional<std::string> old_;
};

// Fixture whose static members live for the suite and whose other members are made anew for each
// test. The members read certificates while they are constructed, so SetUpTestSuite must have run
// before any test object exists.
class HttpService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testing::TempFolder;
    certificates = new testing::TestCertificates(folder->path());
    trusted = new testing::HttpsPeer(certificates->server_cert, certificates->server_key);
    stranger = new testing::HttpsPeer(certificates->stranger_cert, certificates->stranger_key);
  }
  static void TearDownTestSuite() {
    // Reverse order of creation: the servers go before the certificates and the folder they were
    // made from.
    delete stranger;
    delete trusted;
    delete certificates;
    delete folder;
  }

  void SetUp() override {
    // The tests reach their servers as api.localhost, which the access list admits only when the
    // build's domain is localhost. With another domain the requests would be refused by scope and
    // the tests would fail for the wrong reason.
    if (build::courier_domain != "localhost")
      GTEST_SKIP() << "needs a build with -DVE_COURIER_DOMAIN=localhost (as `make test` makes)";
  }

  Answer call(const std::string& command, const json& args) {
    return testing::call_service(*service, *fake.app, command, args);
  }
  // Calls without waiting; the box fills when the answer comes.
  std::shared_ptr<testing::AnswerBox> start(const std::string& command, const json& args) {
    // The box is shared between the test and the reply object handed to the service, so it stays
    // valid whichever of them is done first.
    auto box = std::make_shared<testing::AnswerBox>();
    service->call(*fake.app, command, args, std::make_unique<testing::BoxReply>(box));
    return box;
  }
  json fetch_config(const std::string& url, const std::string& method = "GET") {
    // A null "data" means no body, and the empty array means no headers set by the page.
    return {{"clientConfig", {{"method", method}, {"url", url}, {"headers", json::array()}, {"data", nullptr}}}};
  }
  // fetch, then fetch_send: the response head, or the rejection.
  Answer head_of(const json& args) {
    Answer rid = call("fetch", args);
    // A rejection by fetch is returned as it is, so a test can check a refusal without knowing
    // which of the two calls made it.
    if (!rid.resolved) return rid;
    return call("fetch_send", {{"rid", rid.value}});
  }
  std::string url(int port, const std::string& path, const std::string& host = "api.localhost") {
    return "https://" + host + ":" + std::to_string(port) + path;
  }

  static std::string body_text(const Answer& bytes) {
    std::string text;
    // Bodies arrive as a JSON array of numbers from 0 to 255; each is narrowed back to the raw
    // byte it stands for.
    for (const auto& b : bytes.value) text.push_back(static_cast<char>(b.get<int>()));
    return text;
  }

  static testing::TempFolder* folder;
  static testing::TestCertificates* certificates;
  static testing::HttpsPeer* trusted;
  static testing::HttpsPeer* stranger;

  testing::FakeApp fake;
  // Declared before the service, so SSL_CERT_FILE already names the test CA when the service is
  // built and is restored only after the service is destroyed.
  CertFileOverride trust{certificates->ca.string()};
  // The scope is what the real access list grants the "main" window for fetch. If that permission
  // were missing, value() would throw and each test would fail in construction.
  std::unique_ptr<platform::PageService> service = platform::make_http_service(
      config::check_permission(config::page_access_list(), "plugin:http|fetch", "main", true).value());
};

testing::TempFolder* HttpService::folder = nullptr;
testing::TestCertificates* HttpService::certificates = nullptr;
testing::HttpsPeer* HttpService::trusted = nullptr;
testing::HttpsPeer* HttpService::stranger = nullptr;

TEST_F(HttpService, SendsARequestInsideTheScopeAndHandsBackHeadAndBody) {
  std::string target = url(trusted->port(), "/api/Orders?x=1");
  // The "ë" takes two bytes in UTF-8, so a body that was re-encoded on its way would no longer
  // equal these bytes.
  std::string payload = R"({"PriceSet":"7","Name":"Zoë"})";
  json args = {{"clientConfig",
                {{"method", "POST"},
                 {"url", target},
                 {"headers", pairs({{"Content-Type", "application/json"}, {"ApiKey", "k-1"}, {"X-Empty", ""}})},
                 {"data", json(std::vector<unsigned char>(payload.begin(), payload.end()))}}}};
  Answer rid = call("fetch", args);
  ASSERT_TRUE(rid.resolved) << show(rid);
  ASSERT_TRUE(rid.value.is_number_unsigned()) << show(rid);

  Answer head = call("fetch_send", {{"rid", rid.value}});
  ASSERT_TRUE(head.resolved) << show(head);
  EXPECT_EQ(head.value["status"], 200);
  EXPECT_EQ(head.value["statusText"], "OK");
  EXPECT_EQ(head.value["url"], target);
  EXPECT_EQ(head.value["rid"], rid.value);
  // X-Peer comes twice in the response. Collecting its values in a list shows that both are kept
  // and in which order, which an object keyed by name would hide.
  json peer_headers = json::array();
  for (const auto& h : head.value["headers"])
    if (h[0] == "X-Peer") peer_headers.push_back(h[1]);
  EXPECT_EQ(peer_headers, json({"one", "two"})) << "repeated headers keep their order";

  Answer body = call("fetch_read_body", {{"rid", rid.value}});
  ASSERT_TRUE(body.resolved) << show(body);
  json echo = json::parse(body_text(body));
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["path"], "/api/Orders?x=1");
  EXPECT_EQ(echo["body"], json(std::vector<unsigned char>(payload.begin(), payload.end()))) << "bytes arrive as sent";
  // Turned into an object for lookup by name; if a name came twice, the last value would remain.
  json sent = json::object();
  for (const auto& h : echo["headers"]) sent[h[0].get<std::string>()] = h[1];
  EXPECT_EQ(sent["Content-Type"], "application/json");
  EXPECT_EQ(sent["ApiKey"], "k-1");
  // A header with an empty value must still be sent and not be dropped.
  EXPECT_EQ(sent["X-Empty"], "");
  // The page set no Expect header, so none may be added for it.
  EXPECT_FALSE(sent.contains("Expect"));

  // Reading the body ends the life of the id, so a second read gets the same answer as an id that
  // was never given out.
  Answer again = call("fetch_read_body", {{"rid", rid.value}});
  EXPECT_FALSE(again.resolved) << "a read request is forgotten";
  EXPECT_EQ(again.value, "no request with id " + rid.value.dump());
}

TEST_F(HttpService, AnswersErrorStatusesAndBinaryBodiesAsTheyCame) {
  // An HTTP error status is still an answer: the call resolves, and it is up to the page to look
  // at the status.
  Answer missing = head_of(fetch_config(url(trusted->port(), "/status/404")));
  ASSERT_TRUE(missing.resolved) << show(missing);
  EXPECT_EQ(missing.value["status"], 404);
  EXPECT_EQ(missing.value["statusText"], "Not Found");

  Answer rid = call("fetch", fetch_config(url(trusted->port(), "/bytes")));
  ASSERT_TRUE(rid.resolved) << show(rid);
  Answer body = call("fetch_read_body", {{"rid", rid.value}});
  ASSERT_TRUE(body.resolved) << show(body) << " (the body may be read without fetch_send)";
  // The peer sends each byte value once in order, so byte i must be i. Zero bytes, line ends and
  // values above 127 would show up any handling of the body as text.
  ASSERT_EQ(body.value.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(body.value[i], i);

  // A body-less request carries no content type the page did not set.
  Answer get = call("fetch", fetch_config(url(trusted->port(), "/echo")));
  json echo = json::parse(body_text(call("fetch_read_body", {{"rid", get.value}})));
  for (const auto& h : echo["headers"]) EXPECT_NE(h[0], "Content-Type") << echo.dump();
}

TEST_F(HttpService, RefusesUrlsOutsideTheScopeWithoutConnecting) {
  testing::SilentListener listener;
  std::string port = std::to_string(listener.port());
  const std::string refused[] = {
      "http://api.localhost:" + port + "/x",  // plain http
      "https://localhost:" + port + "/x",     // the bare domain
      "https://127.0.0.1:" + port + "/x",     // a host outside both domains
      "https://api.localhost:" + port + "@127.0.0.1:" + port + "/x",
      "https://127.0.0.1:" + port + "/.localhost",
  };
  for (const auto& target : refused) {
    // Waiting zero milliseconds means the answer must already be in the box when the call returns,
    // so the refusal cannot depend on work done later.
    auto answer = start("fetch", fetch_config(target))->wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(answer) << target << ": refused at once, before any task";
    EXPECT_FALSE(answer->resolved) << target;
    EXPECT_EQ(answer->value, "url not allowed on the configured scope: " + target);
  }
  // The listener stands on the very port the URLs name, so a connection attempt to it would be
  // noticed.
  EXPECT_FALSE(listener.was_contacted()) << "a refused request must not reach the network";
}

TEST_F(HttpService, VerifiesThePeerAgainstTheTrustedRoots) {
  // The URL itself is within the scope, so fetch accepts it and the refusal comes from the
  // certificate check.
  Answer untrusted = head_of(fetch_config(url(stranger->port(), "/x")));
  EXPECT_FALSE(untrusted.resolved) << show(untrusted);
  EXPECT_NE(untrusted.value.get<std::string>().find("SSL certificate problem"), std::string::npos) << show(untrusted);

  // The certificate names api.localhost; another host below the domain reaches the same server.
  Answer wrong_name = head_of(fetch_config(url(trusted->port(), "/x", "other.localhost")));
  EXPECT_FALSE(wrong_name.resolved) << show(wrong_name);
  EXPECT_NE(wrong_name.value.get<std::string>().find("other.localhost"), std::string::npos) << show(wrong_name);

  // Unsets the variable for the rest of the test, on top of the fixture's own override. It is
  // destroyed first, which puts the test CA back before the fixture restores the original value.
  CertFileOverride system_roots_only(std::nullopt);
  Answer without_test_ca = head_of(fetch_config(url(trusted->port(), "/x")));
  EXPECT_FALSE(without_test_ca.resolved) << "the test CA is trusted only through SSL_CERT_FILE";
}

// A caller booking an order must tell "never left" from "may have arrived".
TEST_F(HttpService, SaysWhetherAFailedRequestMayHaveReachedTheServer) {
  struct Case {
    std::string url;
    bool sent;
  };
  // The first two fail after the connection is up and the request may have gone out. Port 1 is
  // expected to refuse the connection, and the stranger fails in the TLS handshake, before any
  // HTTP data is sent.
  const Case cases[] = {
      {url(trusted->port(), "/reset"), true},
      {url(trusted->port(), "/cut"), true},
      {url(1, "/x"), false},
      {url(stranger->port(), "/x"), false},
  };
  for (const auto& c : cases) {
    Answer rid = call("fetch", fetch_config(c.url, "POST"));
    ASSERT_TRUE(rid.resolved) << show(rid);
    Answer answer = call("fetch_send", {{"rid", rid.value}});
    // A connection that breaks later may still deliver the head, so the failure is then looked for
    // in the body read.
    if (answer.resolved) answer = call("fetch_read_body", {{"rid", rid.value}});
    EXPECT_FALSE(answer.resolved) << c.url << ": " << show(answer);
    if (c.sent) {
      // This failure is an object with "sent" and "message". A plain string here would make
      // value() throw, which also fails the test.
      EXPECT_EQ(answer.value.value("sent", false), true) << c.url << ": " << show(answer);
      EXPECT_FALSE(answer.value.value("message", "").empty()) << c.url;
    } else {
      EXPECT_TRUE(answer.value.is_string()) << c.url << ": a plain text, as before: " << show(answer);
    }
  }
}

TEST_F(HttpService, ACancelledRequestAnswersItsWaitingCallers) {
  Answer rid = call("fetch", fetch_config(url(trusted->port(), "/slow")));
  ASSERT_TRUE(rid.resolved) << show(rid);
  // Started without waiting, because call would block until the head arrives and the cancel could
  // not be issued in the meantime.
  auto head = start("fetch_send", {{"rid", rid.value}});

  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(call("fetch_cancel", {{"rid", rid.value}}).resolved);
  // The cancel resolves for its own caller, and the waiting fetch_send must be answered too, here
  // with a rejection; otherwise the page would wait forever.
  auto answer = head->wait(std::chrono::seconds(10));
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->resolved);
  EXPECT_EQ(answer->value, "request cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "ended before the server answered";
}

TEST_F(HttpService, RejectsMalformedCallsWithAPlainText) {
  std::string ok = url(trusted->port(), "/x");
  struct Case {
    json args;
    std::string text;
  };
  // Each case breaks one thing, so the text must name that argument. A wrong type and a value out
  // of range read differently: "text" for data is an invalid type, while 256 is an integer but
  // does not fit u8, whose largest value is 255. The headers given as {{"A", "v"}} become a JSON
  // object, hence "map". The last three have well-formed JSON and fail on the HTTP rules for
  // header values, header names and methods.
  const Case cases[] = {
      {json::object(),
       "invalid args `clientConfig` for command `fetch`: command fetch missing required key clientConfig"},
      {{{"clientConfig", "https://x"}},
       R"(invalid args `clientConfig` for command `fetch`: invalid type: string "https://x", expected a map)"},
      {{{"clientConfig", {{"method", "GET"}}}},
       "invalid args `url` for command `fetch`: command fetch missing required key url"},
      {{{"clientConfig", {{"url", ok}, {"method", 1}}}},
       "invalid args `method` for command `fetch`: invalid type: integer `1`, expected a string"},
      {{{"clientConfig", {{"url", ok}, {"headers", json::array({json::array({"A"})})}}}},
       "invalid args `headers` for command `fetch`: invalid length 1, expected a tuple of size 2"},
      {{{"clientConfig", {{"url", ok}, {"headers", json::array({json::array({"A", 1})})}}}},
       "invalid args `headers` for command `fetch`: invalid type: integer `1`, expected a string"},
      {{{"clientConfig", {{"url", ok}, {"headers", {{"A", "v"}}}}}},
       "invalid args `headers` for command `fetch`: invalid type: map, expected a sequence"},
      {{{"clientConfig", {{"url", ok}, {"data", {1, 256}}}}},
       "invalid args `data` for command `fetch`: invalid value: integer `256`, expected u8"},
      {{{"clientConfig", {{"url", ok}, {"data", "text"}}}},
       R"(invalid args `data` for command `fetch`: invalid type: string "text", expected a sequence)"},
      {{{"clientConfig", {{"url", ok}, {"connectTimeout", -1}}}},
       "invalid args `connectTimeout` for command `fetch`: invalid value: integer `-1`, expected u64"},
      {{{"clientConfig", {{"url", ok}, {"connectTimeout", 1.5}}}},
       "invalid args `connectTimeout` for command `fetch`: invalid type: floating point `1.5`, expected u64"},
      {{{"clientConfig", {{"url", ok}, {"headers", pairs({{"X-A", "v\r\nX-Injected: 1"}})}}}},
       "invalid value for header X-A"},
      {{{"clientConfig", {{"url", ok}, {"headers", pairs({{"Bad Name", "v"}})}}}}, "invalid header name: Bad Name"},
      {{{"clientConfig", {{"url", ok}, {"method", "GET /admin"}}}}, "invalid method: GET /admin"},
  };
  for (const auto& c : cases) {
    // head_of covers both calls, so the table does not fix whether fetch or fetch_send reports the
    // problem.
    Answer answer = head_of(c.args);
    EXPECT_FALSE(answer.resolved) << c.args.dump();
    EXPECT_EQ(answer.value, c.text) << c.args.dump();
  }
  for (const char* command : {"fetch_send", "fetch_read_body", "fetch_cancel"}) {
    // The id is given as text; "1" must be refused and not read as the number 1, by all three
    // commands that take an id.
    Answer answer = call(command, {{"rid", "1"}});
    EXPECT_FALSE(answer.resolved) << command;
    EXPECT_EQ(answer.value, std::string("invalid args `rid` for command `") + command +
                                R"(`: invalid type: string "1", expected u32)");
  }
  // A well-typed id that this service never gave out gets past the argument check and fails in the
  // lookup.
  EXPECT_EQ(call("fetch_send", {{"rid", 999999}}).value, "no request with id 999999");
}

}  // namespace
}  // namespace ve
