// libFuzzer target for what the courier answers: an order's status, the charset of
// an answer and its text, the delivery date taken from the status updates and the
// day read back from it, a signature in Base64, and where a redirect leads. The
// whole input goes to each reader; for the charset, its first line is the
// Content-Type and the rest the body; for a redirect, the first line is the Location.
#include <openssl/evp.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "src/computer_rx/delivery_day.hpp"
#include "src/computer_rx/fulfil_base64.hpp"
#include "src/platform/net/http_client.hpp"
#include "src/platform/net/url_parts.hpp"
#include "src/platform/text_encoding.hpp"
#include "src/poller/courier_transport.hpp"
#include "src/poller/order_status.hpp"
#include "src/prime_rx/fulfil_delivery_date.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

// The strict decoder takes exactly the canonical form, so its bytes encode back to
// the text it was given.
void check_base64(std::string_view text) {
  const auto decoded = ve::computer_rx::decode_base64(text);
  if (!decoded) return;
  std::string encoded(4 * ((decoded->size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                      reinterpret_cast<const unsigned char*>(decoded->data()), static_cast<int>(decoded->size()));
  encoded.resize(static_cast<std::size_t>(length));
  VE_FUZZ_CHECK(encoded == text);
}

// A day that reads, written back as the poller stores it, reads as the same day.
void check_delivery_day(std::string_view text) {
  const auto day = ve::computer_rx::parse_delivery_day(text);
  if (!day) return;
  const std::string stored = fmt::format("{}/{}/{} 2:05 PM", static_cast<unsigned>(day->month()),
                                         static_cast<unsigned>(day->day()), static_cast<int>(day->year()));
  VE_FUZZ_CHECK(ve::computer_rx::parse_delivery_day(stored) == day);
}

// A redirect leads to an absolute URL: to the Location's own origin when it names
// one, and to the courier's when it is a path. The courier's key goes by that origin.
void check_redirect(std::string_view location) {
  constexpr std::string_view base = "https://api.courier.test/v1/orders/7";
  const auto next = ve::platform::resolve_url(base, location);
  if (!next) return;
  const auto origin = ve::platform::url_origin(*next);
  VE_FUZZ_CHECK(origin.has_value());
  if (const auto named = ve::platform::url_origin(location)) VE_FUZZ_CHECK(origin == named);
  if (location.starts_with('/') && !location.starts_with("//") && !location.starts_with("/\\"))
    VE_FUZZ_CHECK(origin == ve::platform::url_origin(base));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto status = ve::poller::parse_order_status_response(text)) {
    (void)ve::poller::status_code_name(status->status_code);
    // Whatever the updates say, the delivery date is a date and time.
    const auto when = ve::prime_rx::delivery_date(status->status_updates, std::chrono::system_clock::time_point{});
    VE_FUZZ_CHECK(ve::prime_rx::is_date_time(when.date));
  }
  (void)ve::prime_rx::is_date_time(text);

  check_delivery_day(text);
  check_base64(text);
  const std::string cleaned = ve::computer_rx::clean_base64_text(text);
  VE_FUZZ_CHECK(cleaned.size() <= size);
  check_base64(cleaned);

  const auto line_end = text.find('\n');
  check_redirect(text.substr(0, line_end));
  ve::platform::HttpResponse response;
  response.headers.emplace_back("Content-Type", std::string(text.substr(0, line_end)));
  response.body = line_end == std::string_view::npos ? std::string() : std::string(text.substr(line_end + 1));
  const std::string charset = ve::poller::response_charset(response);
  VE_FUZZ_CHECK(ve::text::is_utf8(ve::platform::decode_text(response.body, charset)));
  return 0;
}
