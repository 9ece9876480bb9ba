/*
 * Fetches the evidence of one delivery from the courier, wraps it in a signed request and posts it
 * to PioneerRx. The evidence comes first, then the settings, the identifiers and the URL check,
 * and each of these can end the call before anything is posted. The outcome of the post is then
 * sorted into three cases: a full answer, a status whose body was lost, and no status at all.
 */
#include "src/pioneer_api/signature_upload.hpp"

#include <chrono>

#include "src/pioneer_api/base_url.hpp"
#include "src/pioneer_api/document_reduction.hpp"
#include "src/pioneer_api/exchange_log.hpp"
#include "src/pioneer_api/http_error.hpp"
#include "src/pioneer_api/log_text.hpp"
#include "src/pioneer_api/pioneer_post.hpp"
#include "src/pioneer_api/redaction.hpp"
#include "src/pioneer_api/request_body.hpp"
#include "src/pioneer_api/signing.hpp"
#include "src/platform/net/http_status.hpp"
#include "src/poller/courier.hpp"
#include "src/text/timestamps.hpp"

namespace ve::pioneer_api {
namespace {

using poller::PollerError;

constexpr std::string_view kTag = "post_signature_to_pioneer_api";
// Goes with a signature; the value below goes with a proof-of-delivery document.
constexpr std::string_view kSignatureStatusType = "10";
constexpr std::string_view kDocumentStatusType = "8";

std::unexpected<PollerError> fail(std::string message) {
  return std::unexpected(poller::api_error(std::move(message)));
}

// The status type is a view of one of the constants above, so it stays valid when the evidence is
// moved or returned.
struct Evidence {
  std::string document;
  std::string_view status_type;  // ShipperStatusTypeID
};

// The signature first; the proof-of-delivery document when there is no signature.
std::expected<Evidence, PollerError> fetch_evidence(const DeliveredShipment& shipment,
                                                    const settings::CourierSettings& courier, bool verbose) {
  // With a signature link the signature is downloaded, and only an empty result leads on to the
  // document; a failed download is returned as the error, with no fallback. With neither link
  // there is nothing to fetch and the call fails at once.
  std::string signature;
  if (shipment.signature_url) {
    auto downloaded = poller::download_signature(courier, shipment.tracking_number.value_or(""), verbose);
    if (!downloaded) return std::unexpected(std::move(downloaded.error()));
    signature = std::move(*downloaded);
  } else if (!shipment.vpod_download) {
    return fail("Missing vpod_download");
  }
  if (!signature.empty()) return Evidence{std::move(signature), kSignatureStatusType};

  // Reached without a signature link or with an empty signature. If there is no document link
  // either, the text stays empty and the check below reports it.
  std::string document;
  if (shipment.vpod_download) {
    auto downloaded = poller::download_proof_of_delivery(courier, *shipment.vpod_download);
    if (!downloaded) return std::unexpected(std::move(downloaded.error()));
    document = std::move(*downloaded);
  }
  if (document.empty()) return fail("No signature or proof of delivery available");
  return Evidence{std::move(document), kDocumentStatusType};
}

}  // namespace

std::expected<void, PollerError> post_signature_to_pioneer_api(const DeliveredShipment& shipment,
                                                               const settings::CourierSettings& courier,
                                                               const platform::App& app, bool verbose) {
  auto evidence = fetch_evidence(shipment, courier, verbose);
  if (!evidence) return std::unexpected(std::move(evidence.error()));
  const auto config = settings::read_pioneer_api_settings(app);
  if (!config) return fail("Settings error: " + settings::display_settings_error(config.error()));

  // This exact text is signed, sent as a header and logged. Formatting the time a second time
  // could give another text, which the signature would not match.
  const std::string timestamp = text::millisecond_timestamp(std::chrono::system_clock::now());
  const std::string signature = pioneer_signature(timestamp, config->shared_key);

  // Both identifiers are optional in the row but required in the request, so they are checked
  // before they are dereferenced below.
  if (!shipment.sale_transaction_id) return fail("Missing sale_transaction_id");
  if (!shipment.shipment_id) return fail("Missing shipment_id");
  const std::string body =
      write_pioneer_request({.method_name = "SaleTransactionUpdateProofOfDelivery",
                             .version = "1.0",
                             .parameters = {{"RequestedByEmployeeID", config->api_user},
                                            {"ProofOfDeliveryDocument", reduce_pod_document(evidence->document)},
                                            {"SaleTransactionID", *shipment.sale_transaction_id},
                                            {"ShipperStatusTypeID", std::string(evidence->status_type)},
                                            {"ShipmentID", *shipment.shipment_id}}});

  const auto base = parse_pioneer_base_url(config->api_url);
  if (!base) return fail("Invalid Pioneer API URL: " + base.error());
  // The signature, the vendor key and a patient's signature must not cross the network in clear.
  if (base->scheme != "https") return fail("Pioneer API URL must use https: " + mask_userinfo(base->prefix()));
  // The path is fixed here; the saved URL contributes only its prefix.
  const std::string url = base->prefix() + "/api/enterprise/method/process";

  platform::HttpHeaders headers{{"Content-Type", "application/json"}};
  for (auto& header : pioneer_headers(timestamp, signature, config->vendor_key)) headers.push_back(std::move(header));
  auto answer = post_to_pioneer(url, std::move(headers), body);

  // Callers fill in just the outcome, a status with a body or a transport error, and the fields
  // common to both are added here. Without verbose logging it returns before the body is redacted.
  const auto log_failure = [&](PioneerExchange exchange) {
    if (!verbose) return;
    // The redacted text is kept in a local so that it lasts until the log call is done.
    const std::string payload = redact_pioneer_document(body);
    exchange.tag = kTag;
    exchange.url = url;
    exchange.timestamp = timestamp;
    exchange.payload = payload;
    log_pioneer_exchange(exchange, {.target = kCourierLogTarget, .body_limit = std::nullopt, .status_reason = true});
  };
  // Logs the refusal and builds the error from the same status and body, for example "Pioneer API
  // returned 500", the reason, then the body.
  const auto refused = [&](long status, const std::string& answer_body) {
    log_failure({.status = status, .body = answer_body});
    return fail("Pioneer API returned " + platform::status_with_reason(status) + ": " + answer_body);
  };
  // Covers 200 to 299, so 204 is accepted while a 302 that arrives here is a refusal.
  const auto accepted = [](long status) { return status >= 200 && status <= 299; };

  if (answer) {
    if (accepted(answer->status)) return {};
    return refused(answer->status, answer->body);
  }
  // Once the status has come, the body no longer matters to an accepted post.
  if (const auto status = answer.error().status) {
    if (accepted(*status)) return {};
    // The body never arrived whole, so a fixed text takes its place in the log and the error.
    return refused(*status, "Unable to read error body");
  }
  // Not even a status came, so the log entry carries the transport error alone.
  const std::string transport_error = describe_http_error(answer.error(), url);
  log_failure({.transport_error = transport_error});
  return fail("Request failed: " + transport_error);
}

}  // namespace ve::pioneer_api
