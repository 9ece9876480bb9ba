// The proof-of-delivery post against a courier stand-in and a recording
// PioneerRx, both over TLS on loopback, with the keys in a real keyring.
#include "src/pioneer_api/signature_upload.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "build_settings.hpp"
#include "src/pioneer_api/signing.hpp"
#include "tests/pioneer_api/delivery_support.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::pioneer_api {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kSignaturePath = "/api/Orders/Signature/TRK1/png";
constexpr const char* kDocumentPath = "/documents/TRK1";
constexpr const char* kSignature = "data:image/png;base64,iVBORw0KGgo=";

std::string body_with(const std::string& document, const std::string& status_type) {
  return R"({"MethodName":"SaleTransactionUpdateProofOfDelivery","Version":"1.0","ParameterCollection":[)"
         R"({"Name":"RequestedByEmployeeID","Value":"emp-17"},{"Name":"ProofOfDeliveryDocument","Value":")" +
         document + R"("},{"Name":"SaleTransactionID","Value":"sale-9"},{"Name":"ShipperStatusTypeID","Value":")" +
         status_type + R"("},{"Name":"ShipmentID","Value":"ship-3"}]})";
}

std::vector<std::string> paths(const std::vector<testing::ReceivedRequest>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) out.push_back(r.path);
  return out;
}

// The proof-of-delivery lines only, not the courier download's own.
std::vector<std::string> failure_lines(const std::string& log) {
  std::vector<std::string> out;
  for (auto& line : testing::pioneer_log_lines(log, kCourierLogTarget))
    if (line.find("[PioneerAPI]") != std::string::npos) out.push_back(std::move(line));
  return out;
}

class ProofOfDeliveryUpload : public testing::DeliveryTest {
 protected:
  DeliveredShipment shipment() const {
    return {.tracking_number = "TRK1",
            .sale_transaction_id = "sale-9",
            .signature_url = "https://courier.example/signature/TRK1",
            .vpod_download = courier().origin() + kDocumentPath,
            .shipment_id = "ship-3",
            .pharmacy_software = "PioneerApi",
            .id = 7};
  }
  std::expected<void, poller::PollerError> post(const DeliveredShipment& s, bool verbose = false) {
    return post_signature_to_pioneer_api(s, courier_settings(), *app_.app, verbose);
  }
  std::string error_of(const DeliveredShipment& s, bool verbose = false) {
    const auto posted = post(s, verbose);
    return posted ? "no error" : poller::display_poller_error(posted.error());
  }
};

TEST_F(ProofOfDeliveryUpload, PostsTheSignatureSignedToTheOriginOfTheSavedUrl) {
  courier().answer(kSignaturePath, 200, kSignature, {{"Content-Type", "text/plain"}});
  pioneer().answer(testing::kProcessPath, {.status = 200, .body = "{}"});
  const auto posted = post(shipment());
  ASSERT_TRUE(posted) << posted.error().message;

  // A signature is enough: the document is not fetched.
  const auto asked = courier().received();
  EXPECT_THAT(paths(asked), ElementsAre(kSignaturePath));
  EXPECT_EQ(asked[0].header("ApiKey"), testing::kCourierKey);

  const auto received = pioneer().received();
  ASSERT_EQ(received.size(), 1u);
  const auto& request = received[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, testing::kProcessPath);
  EXPECT_EQ(request.body, body_with("iVBORw0KGgo=", "10"));
  EXPECT_THAT(request.header_names(), ElementsAre("Host", "Accept", "Content-Type", "prx-timestamp", "prx-signature",
                                                  "prx-api-key", "Content-Length"));
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  const std::string timestamp = request.header("prx-timestamp").value_or("");
  EXPECT_TRUE(std::regex_match(timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << timestamp;
  EXPECT_EQ(request.header("prx-signature"), pioneer_signature(timestamp, testing::kSharedKey));
  EXPECT_EQ(request.header("prx-api-key"), std::string(build::pioneer_vendor_key));
}

TEST_F(ProofOfDeliveryUpload, WithoutASignatureTheDocumentIsSent) {
  struct Case {
    std::string name;
    bool has_signature_url;
    std::vector<std::string> asked;
  };
  for (const auto& c : std::vector<Case>{
           {"an empty signature", true, {kSignaturePath, kDocumentPath}},
           {"no signature link", false, {kDocumentPath}},
       }) {
    SCOPED_TRACE(c.name);
    courier().answer(kSignaturePath, 200, "", {{"Content-Type", "text/plain"}});
    courier().answer(kDocumentPath, 200, R"({"AttachementData":[{"Contents":"JVBERi0xLjQK"}]})");
    pioneer().answer(testing::kProcessPath, {.status = 204});
    auto s = shipment();
    if (!c.has_signature_url) s.signature_url.reset();
    const auto posted = post(s);
    ASSERT_TRUE(posted) << posted.error().message;
    EXPECT_EQ(paths(courier().received()), c.asked);
    const auto received = pioneer().received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body, body_with("JVBERi0xLjQK", "8"));
  }
}

TEST_F(ProofOfDeliveryUpload, NothingReachesPioneerWhenThePostCannotBeMade) {
  struct Case {
    std::string name;
    std::function<void(DeliveredShipment&)> change;
    std::string error;
  };
  const std::string port = std::to_string(pioneer().port());
  courier().answer(kSignaturePath, 200, kSignature, {{"Content-Type", "text/plain"}});
  courier().answer(kDocumentPath, 200, R"({"AttachementData":[]})");
  courier().answer("/api/Orders/Signature/GONE/png", 404, "nope", {{"Content-Type", "text/plain"}});
  for (const auto& c : std::vector<Case>{
           {"no evidence link",
            [](auto& s) {
              s.signature_url.reset();
              s.vpod_download.reset();
            },
            "API error: Missing vpod_download"},
           {"an empty document", [](auto& s) { s.signature_url.reset(); },
            "API error: No signature or proof of delivery available"},
           {"a failed download, unchanged", [](auto& s) { s.tracking_number = "GONE"; },
            "API error: API returned 404 Not Found: nope"},
           {"no sale transaction", [](auto& s) { s.sale_transaction_id.reset(); },
            "API error: Missing sale_transaction_id"},
           {"no shipment", [](auto& s) { s.shipment_id.reset(); }, "API error: Missing shipment_id"},
           {"an empty API URL", [this](auto&) { save_settings("  "); },
            "API error: Invalid Pioneer API URL: relative URL without a base"},
           {"an API URL in clear", [&](auto&) { save_settings("http://user:pw@api.localhost:" + port + "/api"); },
            "API error: Pioneer API URL must use https: http://***@api.localhost:" + port},
           {"no settings object", [this](auto&) { home_.write("{}"); },
            "API error: Settings error: Parsing error: Pioneer settings not configured"},
       }) {
    SCOPED_TRACE(c.name);
    auto s = shipment();
    c.change(s);
    EXPECT_EQ(error_of(s), c.error);
    EXPECT_THAT(pioneer().received(), IsEmpty());
    save_settings(pioneer().origin());
  }
}

TEST_F(ProofOfDeliveryUpload, OnlyA2xxStatusIsSuccess) {
  struct Case {
    testing::ScriptedAnswer answer;
    std::string error;
  };
  courier().answer(kSignaturePath, 200, kSignature, {{"Content-Type", "text/plain"}});
  for (const auto& c : std::vector<Case>{
           {{.status = 204, .content_type = "text/plain"}, "no error"},
           // The body of an accepted post is never needed.
           {{.status = 200, .body = "{\"ok\":", .cut = true}, "no error"},
           {{.status = 401, .body = "denied", .content_type = "text/plain"},
            "API error: Pioneer API returned 401 Unauthorized: denied"},
           {{.status = 302, .body = ""}, "API error: Pioneer API returned 302 Found: "},
           {{.status = 500, .body = "{\"error\":", .cut = true},
            "API error: Pioneer API returned 500 Internal Server Error: Unable to read error body"},
       }) {
    SCOPED_TRACE(c.answer.status);
    pioneer().answer(testing::kProcessPath, c.answer);
    EXPECT_EQ(error_of(shipment()), c.error);
    EXPECT_EQ(pioneer().received().size(), 1u);
  }
}

TEST_F(ProofOfDeliveryUpload, AFailedPostIsLoggedWithoutSecretsOnlyWhenVerbose) {
  save_settings("https://emp:pa55word@api.localhost:" + std::to_string(pioneer().port()) + "/api");
  courier().answer(kSignaturePath, 200, kSignature, {{"Content-Type", "text/plain"}});
  pioneer().answer(testing::kProcessPath, {.status = 500, .body = "{\"error\":\"boom\"}\nsecond line"});
  {
    testing::LogCapture capture;
    EXPECT_EQ(error_of(shipment(), false),
              "API error: Pioneer API returned 500 Internal Server Error: {\"error\":\"boom\"}\nsecond line");
    EXPECT_THAT(failure_lines(capture.text()), IsEmpty());
    (void)pioneer().received();
  }

  testing::LogCapture capture;
  (void)post(shipment(), true);
  const auto request = pioneer().received().at(0);
  const std::string timestamp = *request.header("prx-timestamp");
  const std::string text = capture.text();
  const std::string tag = "ERROR [PioneerAPI][post_signature_to_pioneer_api] ";
  EXPECT_THAT(
      failure_lines(text),
      ElementsAre(tag + "Request failed",
                  tag + "URL: https://***@api.localhost:" + std::to_string(pioneer().port()) + testing::kProcessPath,
                  tag + R"(Headers: {"prx-timestamp":")" + timestamp +
                      R"(","prx-signature":"[REDACTED]","prx-api-key":"[REDACTED]"})",
                  tag + R"(Payload: {"MethodName":"SaleTransactionUpdateProofOfDelivery","ParameterCollection":[)"
                        R"({"Name":"RequestedByEmployeeID","Value":"emp-17"},)"
                        R"({"Name":"ProofOfDeliveryDocument","Value":"[REDACTED:12 chars]"},)"
                        R"({"Name":"SaleTransactionID","Value":"sale-9"},{"Name":"ShipperStatusTypeID","Value":"10"},)"
                        R"({"Name":"ShipmentID","Value":"ship-3"}],"Version":"1.0"})",
                  tag + "Response status: 500 Internal Server Error",
                  tag + R"(Response body: {"error":"boom"}\nsecond line)"));
  for (const auto& secret : {std::string("pa55word"), std::string(testing::kSharedKey),
                             *request.header("prx-signature"), std::string("iVBORw0KGgo=")})
    EXPECT_THAT(text, Not(HasSubstr(secret)));
}

TEST_F(ProofOfDeliveryUpload, NoAnswerIsARequestFailure) {
  save_settings("https://api.localhost:1/api");
  courier().answer(kSignaturePath, 200, kSignature, {{"Content-Type", "text/plain"}});
  testing::LogCapture capture;
  const std::string url = std::string("https://api.localhost:1") + testing::kProcessPath;
  EXPECT_THAT(error_of(shipment(), true), StartsWith("API error: Request failed: error sending request for url (" +
                                                     url + ") [kind: request, connect]"));
  const auto lines = failure_lines(capture.text());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "ERROR [PioneerAPI][post_signature_to_pioneer_api] URL: " + url);
  EXPECT_THAT(lines[4], StartsWith("ERROR [PioneerAPI][post_signature_to_pioneer_api] Transport error: error sending "
                                   "request for url (" +
                                   url + ")"));
}

}  // namespace
}  // namespace ve::pioneer_api
