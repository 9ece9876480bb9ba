/*
 * Sends one POST and turns the response into a status and decoded text. The request takes over the
 * URL, headers and body, and the charset for decoding comes from the response itself.
 */
#include "src/pioneer_api/pioneer_post.hpp"

#include "src/platform/text_encoding.hpp"
#include "src/poller/courier_transport.hpp"

namespace ve::pioneer_api {

std::expected<PioneerAnswer, platform::HttpFailure> post_to_pioneer(std::string url, platform::HttpHeaders headers,
                                                                    std::string body, const PioneerTimeouts& timeouts) {
  // An engaged body, even an empty one, keeps the client from adding a form Content-Type.
  const platform::HttpRequest request{.method = "POST",
                                      .url = std::move(url),
                                      .headers = std::move(headers),
                                      .body = std::move(body),
                                      .connect_timeout = timeouts.connect,
                                      .total_timeout = timeouts.total};
  auto response = platform::perform_http_request(request);
  // Only a failed exchange ends here. The status is not examined, so a 500 is returned as an
  // ordinary answer for the caller to judge.
  if (!response) return std::unexpected(std::move(response.error()));
  return PioneerAnswer{response->status, platform::decode_text(response->body, poller::response_charset(*response))};
}

}  // namespace ve::pioneer_api
