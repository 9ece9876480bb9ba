// The courier's web API as the background tasks use it: the status of a booked
// order, its delivery signature and its proof-of-delivery document. Each call is
// one GET with the courier key in the header "ApiKey" (sent even when empty, and
// only to the courier's own origin) and retries nothing. A call keeps nothing
// for the next one, except open connections when the caller passes the pass's
// shared ones. Errors are ApiError values whose texts callers show after
// "API error: ".
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "src/poller/courier_transport.hpp"
#include "src/poller/order_status.hpp"
#include "src/poller/poller_error.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::poller {

// GET {api_url}/api/Orders/{tracking number}. An answer whose TrackingNumber is
// not the one asked for is an error. Writes no log lines.
std::expected<OrderStatusResponse, PollerError> get_order_status(const settings::CourierSettings& courier,
                                                                 std::string_view tracking_number,
                                                                 platform::HttpConnections* connections = nullptr,
                                                                 const CourierTimeouts& timeouts = {});

// GET {api_url}/api/Orders/Signature/{tracking number}/png; the answer's body as
// text, unchanged. Logs each step when `verbose`.
std::expected<std::string, PollerError> download_signature(const settings::CourierSettings& courier,
                                                           std::string_view tracking_number, bool verbose,
                                                           platform::HttpConnections* connections = nullptr,
                                                           const CourierTimeouts& timeouts = {});

// GET of an absolute document link (an order's VpodDownload); the text at
// AttachementData[0].Contents of its JSON answer, or the empty text when there is
// none. The key goes along only when the link is on the courier's origin.
std::expected<std::string, PollerError> download_proof_of_delivery(const settings::CourierSettings& courier,
                                                                   std::string_view document_url,
                                                                   platform::HttpConnections* connections = nullptr,
                                                                   const CourierTimeouts& timeouts = {});

// The tracking number as one path segment: RFC 3986 unreserved characters as
// they are, every other byte percent-encoded, so it cannot reach another path.
std::string encode_path_segment(std::string_view text);

}  // namespace ve::poller
