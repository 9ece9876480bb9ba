// The proof of delivery of one delivered shipment, handed to PioneerRx: the
// recipient's signature from the courier, or else the courier's proof-of-delivery
// document, posted once with the method SaleTransactionUpdateProofOfDelivery to
// the origin of the saved PioneerRx API URL. Retrying is the caller's business.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "src/platform/shell.hpp"
#include "src/poller/poller_error.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::pioneer_api {

struct DeliveredShipment {
  std::optional<std::string> tracking_number;
  std::optional<std::string> sale_transaction_id;
  std::optional<std::string> signature_url;  // the courier's SignatureURL; only its presence counts
  std::optional<std::string> vpod_download;  // link to the courier's proof-of-delivery document
  std::optional<std::string> shipment_id;
  std::optional<std::string> pharmacy_software;
  std::int64_t id = 0;  // row of table shipments
};

inline constexpr std::string_view kCourierLogTarget = "vazazovid_urirudav_uri::poller::courier";

// Success once PioneerRx answers 2xx. Errors are ApiError values: the courier
// downloads' own, or "Missing vpod_download", "No signature or proof of delivery
// available", "Settings error: …", "Missing sale_transaction_id", "Missing
// shipment_id", "Invalid Pioneer API URL: …", "Pioneer API URL must use https: …",
// "Request failed: …", "Pioneer API returned {code} {reason}: {body}". A failed
// exchange with PioneerRx is logged, without secrets, only when `verbose`.
std::expected<void, poller::PollerError> post_signature_to_pioneer_api(const DeliveredShipment& shipment,
                                                                       const settings::CourierSettings& courier,
                                                                       const platform::App& app, bool verbose);

}  // namespace ve::pioneer_api
