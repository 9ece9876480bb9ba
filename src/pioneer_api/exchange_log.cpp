/*
 * Writes one failed exchange as a run of separate error records that share a tag prefix. Each
 * value goes through escape_controls, so a line break inside it cannot split a record.
 */
#include "src/pioneer_api/exchange_log.hpp"

#include <string>

#include "src/pioneer_api/log_text.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/net/http_status.hpp"

namespace ve::pioneer_api {

void log_pioneer_exchange(const PioneerExchange& exchange, const ExchangeLogOptions& options) {
  const std::string prefix = "[PioneerAPI][" + std::string(exchange.tag) + "] ";
  const auto line = [&](std::string_view label, std::string_view value) {
    log::error(options.target, prefix + std::string(label) + escape_controls(value));
  };
  log::error(options.target, prefix + "Request failed");
  line("URL: ", mask_userinfo(exchange.url));
  line("Headers: ", R"({"prx-timestamp":")" + std::string(exchange.timestamp) +
                        R"(","prx-signature":"[REDACTED]","prx-api-key":"[REDACTED]"})");
  // Only presence is tested, so a payload that is given but empty still gets its line.
  if (exchange.payload) line("Payload: ", *exchange.payload);
  if (exchange.status)
    line("Response status: ",
         options.status_reason ? platform::status_with_reason(*exchange.status) : std::to_string(*exchange.status));
  // The body is cut before it is escaped, so the limit counts raw bytes and the logged text can be
  // longer: each line feed grows to two characters.
  if (exchange.body)
    line("Response body: ",
         options.body_limit ? truncate_for_log(*exchange.body, *options.body_limit) : std::string(*exchange.body));
  if (exchange.transport_error) line("Transport error: ", *exchange.transport_error);
}

}  // namespace ve::pioneer_api
