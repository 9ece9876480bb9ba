// The courier client against a loopback HTTPS stand-in of the courier (and of a
// second origin), with a CA made for the test.
#include "src/poller/courier.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/courier_stub.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::poller {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The tests script replies by path on a loopback stub, call the client, then check the returned
// value or error and the requests the stub recorded. Two stubs with different origins live for the
// whole suite, so a redirect or document link can leave the courier. received() hands over the
// requests recorded since its last call, so a test stores the result when it needs it twice. SetUp
// clears requests but not replies, so a test sets the replies it relies on.
const std::string kStatus =
    R"({"ID":"c-1","TrackingNumber":"TRK1","StatusCode":3,"VpodDownload":null,)"
    R"("StatusUpdates":[{"Date":"2026-01-05","Description":"Delivered","Exception":false,"LocalTime":"10:00"}]})";

class Courier : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The order matters: the certificates are written into the folder, and both stubs are built
    // from the certificates.
    folder = new testing::TempFolder;
    certificates = new testing::TestCertificates(folder->path());
    // The client has to find the test CA here, or the TLS handshake with the stubs fails. The 1
    // replaces a value already present in the environment.
    setenv("SSL_CERT_FILE", certificates->ca.c_str(), 1);
    courier = new testing::CourierStub(*certificates);
    elsewhere = new testing::CourierStub(*certificates);
  }
  static void TearDownTestSuite() {
    unsetenv("SSL_CERT_FILE");
    // Deletes in the reverse order of creation, so the stubs go before the certificates they were
    // built from, and the folder goes last.
    delete elsewhere;
    delete courier;
    delete certificates;
    delete folder;
  }
  void SetUp() override {
    // Drops what an earlier test left behind. Tests compare whole path lists and request counts,
    // so one stale request would break them.
    courier->received();
    elsewhere->received();
  }

  // Reads the origin when called, so it works only once SetUpTestSuite has created the stub.
  // Sharing a name with the namespace is fine, because name lookup before :: ignores functions.
  static settings::CourierSettings settings(std::string key = "key-1") { return {courier->origin(), std::move(key)}; }
  static std::vector<std::string> paths(const std::vector<testing::ReceivedRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.path);
    return out;
  }

  // Static because googletest builds a new fixture object for each test, while these have to
  // outlive them all.
  static testing::TempFolder* folder;
  static testing::TestCertificates* certificates;
  static testing::CourierStub* courier;
  static testing::CourierStub* elsewhere;
};

testing::TempFolder* Courier::folder = nullptr;
testing::TestCertificates* Courier::certificates = nullptr;
testing::CourierStub* Courier::courier = nullptr;
testing::CourierStub* Courier::elsewhere = nullptr;

TEST_F(Courier, StatusOfAnOrderCarriesTheKey) {
  // The reply has to name TRK1 itself, because get_order_status rejects an answer about another
  // tracking number.
  courier->answer("/api/Orders/TRK1", 200, kStatus);
  auto status = get_order_status(settings(), "TRK1");
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(status->status_code, 3);
  EXPECT_EQ(status->tracking_number, "TRK1");
  auto got = courier->received();
  // Stops the test unless exactly one request arrived, so got[0] exists below.
  ASSERT_EQ(paths(got), std::vector<std::string>{"/api/Orders/TRK1"});
  EXPECT_EQ(got[0].header("ApiKey"), "key-1");
}

TEST_F(Courier, StatusAnswersThatAreNotAStatus) {
  struct Case {
    int status;
    std::string body;
    std::string error;  // prefix of the text
  };
  // A 2xx status leads to parsing, so 201 fails on its missing field and not on its status. 304 is
  // reported as an API error, not followed as a redirect. The tracking number has to match
  // exactly, case included: "bad" does not answer for "BAD".
  const Case cases[] = {
      {404, "nope", "API returned 404 Not Found: nope"},
      {500, "", "API returned 500 Internal Server Error: "},
      {599, "x", "API returned 599 <unknown status code>: x"},
      {200, "", "Failed to parse response: EOF while parsing a value"},
      {200, "{bad", "Failed to parse response: "},
      {201, R"({"ID":"c-1","TrackingNumber":"T","StatusCode":1})",
       "Failed to parse response: missing field `StatusUpdates`"},
      {304, "", "API returned 304 Not Modified: "},
      // An answer about another order, or about none, settles nothing.
      {200, R"({"ID":"c-2","TrackingNumber":"OTHER","StatusCode":3,"StatusUpdates":[]})",
       R"(The answer is about tracking number "OTHER", not "BAD")"},
      {200, R"({"ID":"c-2","TrackingNumber":"","StatusCode":3,"StatusUpdates":[]})",
       R"(The answer is about tracking number "", not "BAD")"},
      {200, R"({"ID":"c-2","TrackingNumber":"bad","StatusCode":4,"StatusUpdates":[]})",
       R"(The answer is about tracking number "bad", not "BAD")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    // All cases share one path, and each call replaces the reply of the case before.
    courier->answer("/api/Orders/BAD", c.status, c.body);
    auto status = get_order_status(settings(), "BAD");
    ASSERT_FALSE(status);
    // Parse failures and mismatched tracking numbers have the same kind as HTTP errors, so only
    // the message tells them apart.
    EXPECT_EQ(status.error().kind, PollerError::Kind::ApiError);
    EXPECT_THAT(status.error().message, StartsWith(c.error));
    // A prefix ending in a space on a status other than 200 belongs to a case with an empty body,
    // so nothing may follow it: 500 gives exactly "API returned 500 Internal Server Error: ". With
    // 200, the parser's text follows. back() needs a non-empty string, so each case must state an
    // error.
    if (c.error.back() == ' ' && c.status != 200) {
      EXPECT_EQ(status.error().message, c.error);
    }
  }
}

TEST_F(Courier, TheTrackingNumberStaysOneSegmentOfThePath) {
  // Letters, digits and - . _ ~ pass through, and each other byte becomes %XX: "a b%" turns into
  // "a%20b%25", and ü, two bytes in UTF-8, into "%C3%BC". Encoding the slash is what keeps
  // "../Signature/X" from reaching another endpoint.
  const std::pair<std::string, std::string> cases[] = {
      {"1Z999AA10123456784", "/api/Orders/1Z999AA10123456784"},
      {"A-b_c.d~e", "/api/Orders/A-b_c.d~e"},
      {"../Signature/X?y=1#z", "/api/Orders/..%2FSignature%2FX%3Fy%3D1%23z"},
      {"a b%", "/api/Orders/a%20b%25"},
      {"ü", "/api/Orders/%C3%BC"},
  };
  // The results are dropped because only the requested paths matter. They are compared in call
  // order.
  for (const auto& [tracking, path] : cases) (void)get_order_status(settings(), tracking);
  std::vector<std::string> expected;
  for (const auto& [tracking, path] : cases) expected.push_back(path);
  EXPECT_EQ(paths(courier->received()), expected);
}

TEST_F(Courier, TheBaseUrlIsJoinedAsWritten) {
  (void)get_order_status({courier->origin() + "/", "k"}, "T1");
  (void)download_signature({courier->origin() + "/v2", "k"}, "T1", false);
  // The base URL and "/api/..." are simply concatenated: a trailing slash yields "//api", and a
  // path such as "/v2" is kept in front.
  EXPECT_THAT(paths(courier->received()), ElementsAre("//api/Orders/T1", "/v2/api/Orders/Signature/T1/png"));
}

TEST_F(Courier, AnEmptyKeyIsStillSent) {
  courier->answer("/api/Orders/TRK1", 200, kStatus);
  ASSERT_TRUE(get_order_status(settings(""), "TRK1"));
  auto got = courier->received();
  ASSERT_EQ(got.size(), 1u);
  // An empty string means the header was there with no value; a header that was not sent reads as
  // nullopt.
  EXPECT_EQ(got[0].header("ApiKey"), "");
}

TEST_F(Courier, AKeyThatWouldWriteHeadersIsRefusedBeforeSending) {
  // A line break in a header value would start a new header line. The third key is built with an
  // explicit length of 3, since a plain literal would end at the NUL and leave just "k".
  for (const std::string& key : std::vector<std::string>{"k\r\nX-Evil: 1", "k\n", std::string("k\0x", 3)}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    const auto s = settings(key);
    auto status = get_order_status(s, "TRK1");
    auto signature = download_signature(s, "TRK1", false);
    auto pod = download_proof_of_delivery(s, courier->origin() + "/pod/1");
    // Fails if even one of the three calls succeeded, which also ensures that each has an error to
    // read below.
    ASSERT_FALSE(status || signature || pod);
    for (const auto* message : {&status.error().message, &signature.error().message, &pod.error().message})
      EXPECT_THAT(*message, StartsWith("Request failed: "));
  }
  // Covers all nine calls, three keys by three functions: none of them reached the stub.
  EXPECT_TRUE(courier->received().empty());
}

TEST_F(Courier, AServerThatNeverAnswersEndsTheCallAtTheTimeLimit) {
  // The reply is held back for longer than the call may take. It names TRK1, so if it did arrive
  // the call would still fail, but with a mismatch message; the check for "Timeout" tells the two
  // apart.
  courier->answer("/api/Orders/SLOW", 200, kStatus, {}, 3);
  const auto started = std::chrono::steady_clock::now();
  auto status = get_order_status(settings(), "SLOW", nullptr, {.connect = 1s, .total = 1s});
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().message, StartsWith("Request failed: "));
  EXPECT_THAT(status.error().message, HasSubstr("Timeout"));
  // The bound sits between the 1 s limit and the 3 s delay: it leaves slack for a slow machine,
  // yet fails a call that waited for the reply.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
}

TEST_F(Courier, NobodyListening) {
  int port;
  {
    // The listener is gone at the end of this block, before the call is made, which leaves a port
    // number that nobody serves.
    testing::SilentListener gone;
    port = gone.port();
  }
  auto status = get_order_status({"https://api.localhost:" + std::to_string(port), "k"}, "T");
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().message, StartsWith("Request failed: "));
}

TEST_F(Courier, RedirectsKeepTheKeyOnTheCourierAndDropItElsewhere) {
  // A Location without a host is resolved against the courier, so the second request stays on the
  // same origin and keeps the key.
  courier->answer("/api/Orders/TRK1", 302, "", {{"Location", "/moved/TRK1"}});
  courier->answer("/moved/TRK1", 200, kStatus);
  ASSERT_TRUE(get_order_status(settings(), "TRK1"));
  auto here = courier->received();
  ASSERT_THAT(paths(here), ElementsAre("/api/Orders/TRK1", "/moved/TRK1"));
  EXPECT_EQ(here[1].header("ApiKey"), "key-1");

  // Replaces the 302 set above. The target is now the other stub, whose reply must name TRK1 too
  // for the call to succeed.
  courier->answer("/api/Orders/TRK1", 307, "", {{"Location", elsewhere->origin() + "/api/Orders/TRK1"}});
  elsewhere->answer("/api/Orders/TRK1", 200, kStatus);
  ASSERT_TRUE(get_order_status(settings(), "TRK1"));
  auto first = courier->received();
  auto second = elsewhere->received();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].header("ApiKey"), "key-1");
  ASSERT_EQ(second.size(), 1u);
  // The header must be absent altogether; a blank one would compare as "" and fail.
  EXPECT_EQ(second[0].header("ApiKey"), std::nullopt);
}

TEST_F(Courier, ARedirectLoopEnds) {
  courier->answer("/api/Orders/LOOP", 301, "", {{"Location", "/api/Orders/LOOP"}});
  auto status = get_order_status(settings(), "LOOP");
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().message, StartsWith("Request failed: too many redirects"));
  // The first request plus kMaxRedirects followed redirects. The redirect after those ends the
  // call without another request.
  EXPECT_EQ(courier->received().size(), static_cast<std::size_t>(kMaxRedirects) + 1);
}

TEST_F(Courier, SignatureBodyIsTheTextAsSent) {
  // The body is base64 text and comes back undecoded.
  courier->answer("/api/Orders/Signature/TRK1/png", 200, "iVBORw0KGgo=", {{"Content-Type", "text/plain"}});
  auto signature = download_signature(settings(), "TRK1", false);
  ASSERT_TRUE(signature) << signature.error().message;
  EXPECT_EQ(*signature, "iVBORw0KGgo=");
  EXPECT_EQ(courier->received()[0].header("ApiKey"), "key-1");

  // The declared charset is honoured: byte E9 is é in ISO-8859-1 and comes back as its UTF-8 form
  // C3 A9.
  courier->answer_bytes("/api/Orders/Signature/L1/png", 200, "caf\xe9", "text/plain; charset=ISO-8859-1");
  EXPECT_EQ(download_signature(settings(), "L1", false).value_or(""), "caf\xc3\xa9");
  // With no charset given the text is read as UTF-8, where FF is never valid, so it becomes the
  // replacement character EF BF BD and the call still succeeds.
  courier->answer_bytes("/api/Orders/Signature/U1/png", 200, "a\xff", "text/plain");
  EXPECT_EQ(download_signature(settings(), "U1", false).value_or(""), "a\xef\xbf\xbd");

  courier->answer("/api/Orders/Signature/NONE/png", 404, "no signature");
  auto missing = download_signature(settings(), "NONE", false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "API returned 404 Not Found: no signature");
}

TEST_F(Courier, SignatureStepsAreLoggedOnlyWhenVerbose) {
  courier->answer("/api/Orders/Signature/TRK1/png", 200, "abcd");
  courier->answer("/api/Orders/Signature/BAD/png", 500, "boom");
  testing::LogCapture quiet;
  (void)download_signature(settings(), "TRK1", false);
  (void)download_signature(settings(), "BAD", false);
  (void)download_signature(settings("a\nb"), "TRK1", false);
  // A success, an HTTP error and a key refused before sending all stay silent, errors included.
  EXPECT_EQ(quiet.text(), "");

  testing::LogCapture verbose;
  (void)download_signature(settings(), "TRK1", true);
  (void)download_signature(settings(), "BAD", true);
  (void)download_signature(settings("a\nb"), "X", true);
  const std::string text = verbose.text();
  const std::string target = "[vazazovid_urirudav_uri::poller::courier]";
  const std::string url = courier->origin() + "/api/Orders/Signature/TRK1/png";
  // Each line is searched for on its own, so their order is not checked. The closing newline pins
  // the end of a line; the last entry has none because the error text after it may vary.
  for (const std::string& line : {
           target + "[INFO] Starting signature download | tracking_number=TRK1 | url=" + url + "\n",
           target + "[INFO] Request sent successfully | tracking_number=TRK1 | status=200 OK\n",
           target + "[INFO] Reading response body | tracking_number=TRK1\n",
           target + "[INFO] Signature downloaded successfully | tracking_number=TRK1 | bytes=4\n",
           target + "[INFO] Request sent successfully | tracking_number=BAD | status=500 Internal Server Error\n",
           target + "[ERROR] API error response | tracking_number=BAD | status=500 Internal Server Error | body=boom\n",
           target + "[ERROR] Request failed | tracking_number=X | error=",
       })
    EXPECT_THAT(text, HasSubstr(line));
  EXPECT_THAT(text, Not(HasSubstr("Signature downloaded successfully | tracking_number=BAD")));
}

TEST_F(Courier, ProofOfDeliveryIsTheFirstAttachmentsContents) {
  struct Case {
    std::string body;
    std::string contents;
  };
  // Just the first attachment counts. Valid JSON of another shape is a success with an empty
  // string, not an error, so callers have to check for empty. The member is read under the
  // spelling "AttachementData"; the other spelling finds nothing.
  const Case cases[] = {
      {R"({"AttachementData":[{"Contents":"JVBERi0x"},{"Contents":"second"}]})", "JVBERi0x"},
      {R"({"AttachementData":[]})", ""},
      {R"({"AttachementData":[{"Contents":5}]})", ""},
      {R"({"AttachementData":["JVBERi0x"]})", ""},
      {R"({"AttachementData":{"Contents":"x"}})", ""},
      {R"({"AttachmentData":[{"Contents":"x"}]})", ""},
      {R"(["x"])", ""},
      {R"("text")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    courier->answer("/pod/1", 200, c.body);
    auto document = download_proof_of_delivery(settings(), courier->origin() + "/pod/1");
    ASSERT_TRUE(document) << document.error().message;
    EXPECT_EQ(*document, c.contents);
  }
}

TEST_F(Courier, ProofOfDeliveryFailures) {
  courier->answer("/pod/gone", 404, "gone");
  courier->answer("/pod/empty", 204, "");
  courier->answer("/pod/html", 200, "<html>");
  courier->answer("/pod/moved", 301, "", {{"Location", "/pod/empty"}});
  // 204 counts as success, so its empty body fails later, as JSON, and the redirect to it ends the
  // same way. The bare path fails as a request because it is not joined to the courier's base URL.
  const std::pair<std::string, std::string> cases[] = {
      {courier->origin() + "/pod/gone", "HTTP error: "},
      {courier->origin() + "/pod/empty", "Failed parsing JSON: "},
      {courier->origin() + "/pod/html", "Failed parsing JSON: "},
      {courier->origin() + "/pod/moved", "Failed parsing JSON: "},
      {"/pod/1", "Request failed: "},
  };
  for (const auto& [url, error] : cases) {
    SCOPED_TRACE(url);
    auto document = download_proof_of_delivery(settings(), url);
    ASSERT_FALSE(document);
    EXPECT_THAT(document.error().message, StartsWith(error));
  }
  auto gone = download_proof_of_delivery(settings(), courier->origin() + "/pod/gone");
  EXPECT_THAT(gone.error().message, HasSubstr("404 Not Found"));
}

TEST_F(Courier, ProofOfDeliveryKeyGoesOnlyToTheCouriersOrigin) {
  const std::string body = R"({"AttachementData":[{"Contents":"doc"}]})";
  courier->answer("/pod/1", 200, body);
  elsewhere->answer("/pod/1", 200, body);
  // Together with the next reply this crosses origins in both directions, to show that the key is
  // decided for each hop and not once for the first URL.
  courier->answer("/pod/away", 302, "", {{"Location", elsewhere->origin() + "/pod/1"}});
  elsewhere->answer("/pod/back", 302, "", {{"Location", courier->origin() + "/pod/1"}});

  ASSERT_EQ(download_proof_of_delivery(settings(), courier->origin() + "/pod/1").value_or(""), "doc");
  // received() empties the record, so at(0) is the first request of this step alone; it throws if
  // there was none.
  EXPECT_EQ(courier->received().at(0).header("ApiKey"), "key-1");

  ASSERT_EQ(download_proof_of_delivery(settings(), elsewhere->origin() + "/pod/1").value_or(""), "doc");
  EXPECT_EQ(elsewhere->received().at(0).header("ApiKey"), std::nullopt);

  ASSERT_EQ(download_proof_of_delivery(settings(), courier->origin() + "/pod/away").value_or(""), "doc");
  EXPECT_EQ(courier->received().at(0).header("ApiKey"), "key-1");
  EXPECT_EQ(elsewhere->received().at(0).header("ApiKey"), std::nullopt);

  ASSERT_EQ(download_proof_of_delivery(settings(), elsewhere->origin() + "/pod/back").value_or(""), "doc");
  EXPECT_EQ(elsewhere->received().at(0).header("ApiKey"), std::nullopt);
  // The chain began without the key on the other origin, and the key is added once the redirect
  // reaches the courier.
  EXPECT_EQ(courier->received().at(0).header("ApiKey"), "key-1");
}

}  // namespace
}  // namespace ve::poller
