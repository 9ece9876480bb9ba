// What the courier answers about one booked order, read strictly: keys matched
// exactly, unknown keys skipped, a key given twice, a required key missing or a
// value of the wrong kind refuses the whole answer.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ve::poller {

struct StatusUpdate {
  std::string date;         // "Date", in the courier's form
  std::string description;  // "Description"
  bool exception = false;   // "Exception"
  std::string local_time;   // "LocalTime"
  bool operator==(const StatusUpdate&) const = default;
};

struct OrderStatusResponse {
  std::string id;                            // "ID"
  std::string tracking_number;               // "TrackingNumber"
  std::int32_t status_code = 0;              // "StatusCode"
  std::optional<std::string> vpod_download;  // "VpodDownload": link to the proof-of-delivery document
  std::optional<std::string> signature_url;  // "SignatureURL"
  std::vector<StatusUpdate> status_updates;  // "StatusUpdates", in the courier's order
  bool operator==(const OrderStatusResponse&) const = default;
};

// Courier status codes.
namespace courier_status {
inline constexpr std::int32_t pending = 0;
inline constexpr std::int32_t in_transit = 1;
inline constexpr std::int32_t out_for_delivery = 2;
inline constexpr std::int32_t delivered = 3;
inline constexpr std::int32_t canceled = 4;
}  // namespace courier_status

// The answer's bytes; the error is the reader's text with its position.
std::expected<OrderStatusResponse, std::string> parse_order_status_response(std::string_view body);

// "pending", "in-transit", "out-for-delivery", "delivered", "canceled"; "unknown"
// for any other code. For log lines.
std::string_view status_code_name(std::int32_t code);

}  // namespace ve::poller
