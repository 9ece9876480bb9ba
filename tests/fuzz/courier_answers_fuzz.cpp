// libFuzzer target for what the courier answers: an order's status, the charset of
// an answer and its text, the delivery date taken from the status updates, and a
// signature in Base64. The whole input goes to each reader; for the charset, its
// first line is the Content-Type and the rest the body.
#include <openssl/evp.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/computer_rx/fulfil_base64.hpp"
#include "src/platform/net/http_client.hpp"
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

  check_base64(text);
  const std::string cleaned = ve::computer_rx::clean_base64_text(text);
  VE_FUZZ_CHECK(cleaned.size() <= size);
  check_base64(cleaned);

  const auto line_end = text.find('\n');
  ve::platform::HttpResponse response;
  response.headers.emplace_back("Content-Type", std::string(text.substr(0, line_end)));
  response.body = line_end == std::string_view::npos ? std::string() : std::string(text.substr(line_end + 1));
  const std::string charset = ve::poller::response_charset(response);
  VE_FUZZ_CHECK(ve::text::is_utf8(ve::platform::decode_text(response.body, charset)));
  return 0;
}
