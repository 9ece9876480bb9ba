/*
 * Tries out a PioneerRx address and key pair taken from the arguments, not from the saved
 * settings, by posting a signed request with an empty body.
 */
#include <chrono>

#include "src/pioneer_api/base_url.hpp"
#include "src/pioneer_api/commands.hpp"
#include "src/pioneer_api/exchange_log.hpp"
#include "src/pioneer_api/http_error.hpp"
#include "src/pioneer_api/log_text.hpp"
#include "src/pioneer_api/pioneer_post.hpp"
#include "src/pioneer_api/signing.hpp"
#include "src/text/timestamps.hpp"
#include "src/text/white_space.hpp"

namespace ve::pioneer_api {

commands::CommandResult test_pioneer_connection(const commands::ArgReader& args) {
  constexpr std::string_view tag = "test_pioneer_connection";
  // The argument names do not match their roles here: "apiKey" is the shared key that only signs,
  // while "privateKey" is sent as prx-api-key. Exchanging them would put the shared key on the
  // wire.
  auto shared_key = args.text("apiKey");
  if (!shared_key) return std::unexpected(shared_key.error());
  auto api_key = args.text("privateKey");
  if (!api_key) return std::unexpected(api_key.error());
  auto base_url = args.text("baseUrl");
  if (!base_url) return std::unexpected(base_url.error());

  auto base = parse_pioneer_base_url(*base_url);
  if (!base) return std::unexpected(base.error());
  // The shared key's signature and the vendor key must not cross the network in clear.
  if (base->scheme != "https")
    return std::unexpected("The PioneerRx API URL must use https: " + mask_userinfo(base->prefix()));

  const std::string timestamp = text::rfc3339_timestamp(std::chrono::system_clock::now());
  const std::string url = base->prefix() + "/api/enterprise/IsAuthenticated";
  auto answer = post_to_pioneer(url, signed_pioneer_headers(timestamp, *shared_key, *api_key), "");
  if (!answer) {
    std::string text = describe_http_error(answer.error(), url);
    log_pioneer_exchange(
        {.tag = tag, .url = url, .timestamp = timestamp, .status = answer.error().status, .transport_error = text});
    return std::unexpected(std::move(text));
  }
  // Success needs both a 2xx status and the bare word: " true\n" passes, while "false" with status
  // 200 is logged.
  const bool welcome = answer->status >= 200 && answer->status <= 299 && text::trim_white_space(answer->body) == "true";
  if (!welcome)
    log_pioneer_exchange(
        {.tag = tag, .url = url, .timestamp = timestamp, .status = answer->status, .body = answer->body});
  // Any answer that arrived is returned as a result, a 401 included, so the caller has to compare
  // the text itself.
  return std::move(answer->body);
}

}  // namespace ve::pioneer_api
