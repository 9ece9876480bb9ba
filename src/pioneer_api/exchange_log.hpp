// The log block of a PioneerRx exchange that failed or brought an unwelcome answer,
// one Error record per line, whatever the verbose setting:
//   [PioneerAPI][{tag}] Request failed
//   [PioneerAPI][{tag}] URL: {url}
//   [PioneerAPI][{tag}] Headers: {"prx-timestamp":"…","prx-signature":"[REDACTED]","prx-api-key":"[REDACTED]"}
//   [PioneerAPI][{tag}] Payload: {payload}                  when given
//   [PioneerAPI][{tag}] Response status: {status}           when given ("500", or "500 Internal Server Error")
//   [PioneerAPI][{tag}] Response body: {body}               when given
//   [PioneerAPI][{tag}] Transport error: {transport error}  when given
// The signature and the API key are never written. The URL's user information is
// masked, and control characters in every value are escaped.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace ve::pioneer_api {

inline constexpr std::string_view kCommandsLogTarget = "vazazovid_urirudav_uri::pioneer_api::commands";

struct PioneerExchange {
  std::string_view tag;  // the command, e.g. "handle_pioneer_api_request"
  std::string_view url;
  std::string_view timestamp;               // as sent in prx-timestamp
  std::optional<std::string_view> payload;  // already redacted
  std::optional<long> status;
  std::optional<std::string_view> body;
  std::optional<std::string_view> transport_error;  // describe_http_error's text
};

struct ExchangeLogOptions {
  std::string_view target = kCommandsLogTarget;
  std::optional<std::size_t> body_limit = 10000;  // bytes; nothing: the whole body
  bool status_reason = false;                     // the status followed by its standard reason phrase
};

void log_pioneer_exchange(const PioneerExchange& exchange, const ExchangeLogOptions& options = {});

}  // namespace ve::pioneer_api
