/*
 * Fetches an order's status, signature or proof of delivery with one courier_get call each, then
 * judges the answer in a fixed order: transport failure, HTTP status, content. Status and
 * signature build their URL from api_url and the encoded tracking number and accept 2xx alone,
 * while the proof of delivery takes a finished link and refuses only 400 to 599. The small helpers
 * at the top word the failures, so a lost connection and a refusing server read differently in the
 * resulting ApiError.
 */
#include "src/poller/courier.hpp"

#include <nlohmann/json.hpp>

#include "src/platform/log/log.hpp"
#include "src/platform/net/http_status.hpp"
#include "src/platform/text_encoding.hpp"
#include "src/text/debug_text.hpp"

namespace ve::poller {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::poller::courier";

// A redirect that courier_get hands back for want of a Location header, say a 302, counts as a
// failure here.
bool succeeded(long status) { return status >= 200 && status <= 299; }

// Decodes by the charset that Content-Type names; response_charset passes an empty name when there
// is none.
std::string body_text(const platform::HttpResponse& response) {
  return platform::decode_text(response.body, response_charset(response));
}

// For calls that ended without a final response: a refused key, a timeout, too many redirects or a
// failure inside the HTTP client.
std::unexpected<PollerError> request_failed(const std::string& description) {
  return std::unexpected(api_error("Request failed: " + description));
}

std::unexpected<PollerError> api_returned(const std::string& status, const std::string& body) {
  return std::unexpected(api_error("API returned " + status + ": " + body));
}

// Contents of the first attachment, when it is a text.
std::string attachment_contents(const nlohmann::json& document) {
  // Each level is tested before it is entered: front() on an empty array is undefined, and
  // get<std::string>() on another type throws, which the caller's try, placed around the parse
  // alone, would not catch. {"AttachementData":[]} therefore gives the empty text.
  if (!document.is_object()) return {};
  auto attachments = document.find("AttachementData");
  if (attachments == document.end() || !attachments->is_array() || attachments->empty()) return {};
  const auto& first = attachments->front();
  if (!first.is_object()) return {};
  auto contents = first.find("Contents");
  if (contents == first.end() || !contents->is_string()) return {};
  return contents->get<std::string>();
}

}  // namespace

std::string encode_path_segment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte from 0x80 up held in a signed char would shift to a negative index
  // into kHex.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low: '/' is 0x2F, giving digits 2 and 15, so "A/1" becomes "A%2F1".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::expected<OrderStatusResponse, PollerError> get_order_status(const settings::CourierSettings& courier,
                                                                 std::string_view tracking_number,
                                                                 platform::HttpConnections* connections,
                                                                 const CourierTimeouts& timeouts) {
  const std::string url = courier.api_url + "/api/Orders/" + encode_path_segment(tracking_number);
  auto response = courier_get(url, courier, connections, timeouts);
  if (!response) return request_failed(response.error());
  // The status is judged before the body is parsed, so an error page is reported with its status
  // and text and not as a parse failure.
  if (!succeeded(response->status))
    return api_returned(platform::status_with_reason(response->status), body_text(*response));
  // Takes the raw bytes, not body_text: the parser checks for UTF-8 itself and no charset
  // conversion comes in between.
  auto parsed = parse_order_status_response(response->body);
  if (!parsed) return std::unexpected(api_error("Failed to parse response: " + parsed.error()));
  // An answer about another order must never settle this one.
  if (parsed->tracking_number != tracking_number)
    return std::unexpected(api_error("The answer is about tracking number " +
                                     text::debug_quoted(parsed->tracking_number) + ", not " +
                                     text::debug_quoted(tracking_number)));
  return std::move(*parsed);
}

std::expected<std::string, PollerError> download_signature(const settings::CourierSettings& courier,
                                                           std::string_view tracking_number, bool verbose,
                                                           platform::HttpConnections* connections,
                                                           const CourierTimeouts& timeouts) {
  const std::string tracking(tracking_number);
  const log::VerboseLog say(kTarget, verbose);
  const std::string url = courier.api_url + "/api/Orders/Signature/" + encode_path_segment(tracking_number) + "/png";
  say.info("Starting signature download | tracking_number=" + tracking + " | url=" + url);

  auto response = courier_get(url, courier, connections, timeouts);
  if (!response) {
    say.error("Request failed | tracking_number=" + tracking + " | error=" + response.error());
    return request_failed(response.error());
  }
  // Made once, so the log lines and the returned error show the same status text.
  const std::string status = platform::status_with_reason(response->status);
  say.info("Request sent successfully | tracking_number=" + tracking + " | status=" + status);

  if (!succeeded(response->status)) {
    const std::string body = body_text(*response);
    say.error("API error response | tracking_number=" + tracking + " | status=" + status + " | body=" + body);
    return api_returned(status, body);
  }
  // The whole body has arrived with the response; decoding it cannot fail.
  say.info("Reading response body | tracking_number=" + tracking);
  std::string signature = body_text(*response);
  // Counts the text after decoding, which can differ from the number of bytes received.
  say.info("Signature downloaded successfully | tracking_number=" + tracking +
           " | bytes=" + std::to_string(signature.size()));
  return signature;
}

std::expected<std::string, PollerError> download_proof_of_delivery(const settings::CourierSettings& courier,
                                                                   std::string_view document_url,
                                                                   platform::HttpConnections* connections,
                                                                   const CourierTimeouts& timeouts) {
  auto response = courier_get(document_url, courier, connections, timeouts);
  if (!response) return request_failed(response.error());
  // Wider than succeeded(): a 304, or a 302 without Location, passes and is then judged by its
  // body. The error carries the status only, not the body.
  if (response->status >= 400 && response->status <= 599)
    return std::unexpected(api_error("HTTP error: status " + platform::status_with_reason(response->status)));
  nlohmann::json document;
  try {
    // Malformed text throws parse_error, and so does an empty body, so a 204 without content ends
    // as a parsing failure.
    document = nlohmann::json::parse(response->body);
  } catch (const nlohmann::json::parse_error& e) {
    return std::unexpected(api_error(std::string("Failed parsing JSON: ") + e.what()));
  }
  // A well-formed document without contents is a success with an empty text, so callers have to
  // test for empty themselves.
  return attachment_contents(document);
}

}  // namespace ve::poller
