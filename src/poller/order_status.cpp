/*
 * Reads the courier's JSON answer through two constant schemas that tie keys to struct members.
 * parse_order_status_response checks the encoding and hands the body to the record reader with
 * kResponse; for the list of updates the reader calls read_into, which reads each element with
 * kUpdate. An error at either level ends the whole parse, so no partly filled answer gets out.
 * status_code_name is separate and only turns a code into a word.
 */
#include "src/poller/order_status.hpp"

#include <array>

#include "src/json/record_schema.hpp"
#include "src/text/utf8.hpp"

namespace ve::poller {
namespace {

using json::Presence;

constexpr json::Schema kUpdate{
    "StatusUpdate",
    std::array{
        json::field<StatusUpdate, &StatusUpdate::date>("Date", Presence::required),
        json::field<StatusUpdate, &StatusUpdate::description>("Description", Presence::required),
        json::field<StatusUpdate, &StatusUpdate::exception>("Exception", Presence::required),
        json::field<StatusUpdate, &StatusUpdate::local_time>("LocalTime", Presence::required),
    },
    json::Forms::object};

}  // namespace

// Found by argument-dependent lookup from the record reader.
json::Read<> read_into(json::Reader& reader, std::vector<StatusUpdate>& updates) {
  // The token is only looked at here and consumed by bump() once it is known to be a bracket; null
  // is refused like any other kind.
  if (reader.peek_token() != '[') return std::unexpected(reader.invalid_type("a sequence"));
  reader.bump();
  // `first` is true for the first element alone, since JSON puts a comma before the later ones. An
  // empty array leaves the loop at once and is valid.
  for (bool first = true;; first = false) {
    auto more = reader.next_element(first);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    auto update = json::read_record(reader, kUpdate);
    if (!update) return std::unexpected(std::move(update.error()));
    updates.push_back(std::move(*update));
  }
  return reader.close_array();
}

namespace {

using R = OrderStatusResponse;

// The two fields without Presence::required may be absent and then stay nullopt. StatusUpdates
// must be there, but may be an empty array.
constexpr json::Schema kResponse{"OrderStatusResponse",
                                 std::array{
                                     json::field<R, &R::id>("ID", Presence::required),
                                     json::field<R, &R::tracking_number>("TrackingNumber", Presence::required),
                                     json::field<R, &R::status_code>("StatusCode", Presence::required),
                                     json::field<R, &R::vpod_download>("VpodDownload"),
                                     json::field<R, &R::signature_url>("SignatureURL"),
                                     json::field<R, &R::status_updates>("StatusUpdates", Presence::required),
                                 },
                                 json::Forms::object};

}  // namespace

std::expected<OrderStatusResponse, std::string> parse_order_status_response(std::string_view body) {
  // The reader takes UTF-8 only.
  if (!text::is_utf8(body)) return std::unexpected(std::string("the answer is not UTF-8 text"));
  // The error is flattened to text here, so callers need not know the reader's error type.
  auto response = json::parse_record(body, kResponse);
  if (!response) return std::unexpected(response.error().text());
  return std::move(*response);
}

// The position in kNames is the code, so the order must match the courier_status constants: 3
// gives "delivered", while 5 and -1 give "unknown".
std::string_view status_code_name(std::int32_t code) {
  static constexpr std::array<std::string_view, 5> kNames{"pending", "in-transit", "out-for-delivery", "delivered",
                                                          "canceled"};
  // Negative codes are caught before the cast to size_t, which would turn -1 into a huge index.
  if (code < 0 || code >= static_cast<std::int32_t>(kNames.size())) return "unknown";
  return kNames[static_cast<std::size_t>(code)];
}

}  // namespace ve::poller
