/*
 * Passes a request that the page has already signed on to PioneerRx and hands the answer's body
 * back. Arguments are read first, then the URL is parsed and held against the saved settings, and
 * only after that is anything posted. One exchange record is filled along the way and logged when
 * the URL does not parse, the transport fails or the answer reports an error.
 */
#include <nlohmann/json.hpp>

#include "src/pioneer_api/base_url.hpp"
#include "src/pioneer_api/commands.hpp"
#include "src/pioneer_api/exchange_log.hpp"
#include "src/pioneer_api/http_error.hpp"
#include "src/pioneer_api/log_text.hpp"
#include "src/pioneer_api/payload.hpp"
#include "src/pioneer_api/pioneer_post.hpp"
#include "src/pioneer_api/redaction.hpp"
#include "src/pioneer_api/signing.hpp"
#include "src/pioneer_api/web_url.hpp"
#include "src/platform/log/log.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/text/white_space.hpp"

namespace ve::pioneer_api {
namespace {

constexpr std::string_view kTag = "handle_pioneer_api_request";

// PioneerRx's own report of a failed method call.
bool carries_error_message(const std::string& body) {
  // Parsing without exceptions turns text that is not JSON into a discarded value, which is no
  // object and so counts as no error message.
  const auto value = nlohmann::json::parse(body, nullptr, false);
  if (!value.is_object()) return false;
  const auto it = value.find("errorMessage");
  return it != value.end() && it->is_string() && !text::trim_white_space(it->get_ref<const std::string&>()).empty();
}

// The page signs its requests with the pharmacy's keys: they go to the saved
// PioneerRx API and nowhere else, and never in clear.
std::expected<void, std::string> check_destination(const platform::App& app, const WebUrl& target) {
  if (target.scheme != "https")
    return std::unexpected("PioneerRx requests must use https: " + mask_userinfo(target.serialize()));
  const auto config = settings::read_pioneer_api_settings(app);
  if (!config)
    return std::unexpected("Cannot read the PioneerRx settings: " + settings::display_settings_error(config.error()));
  const auto saved = parse_pioneer_base_url(config->api_url);
  if (!saved) return std::unexpected("The saved PioneerRx API URL is not valid: " + saved.error());
  // Only the origin has to match, so the page may still choose the path.
  if (!same_origin(*saved, target))
    return std::unexpected("PioneerRx requests go only to " + mask_userinfo(saved->prefix()) + ", not to " +
                           mask_userinfo(target.serialize()));
  return {};
}

}  // namespace

commands::CommandResult handle_pioneer_api_request(const commands::ArgReader& args) {
  auto request_url = args.text("requestUrl");
  if (!request_url) return std::unexpected(request_url.error());
  auto payload = args.text("payloadString");
  if (!payload) return std::unexpected(payload.error());
  auto headers = args.record("headers", decode_payload);
  if (!headers) return std::unexpected(headers.error());

  // The redacted copy is for the log alone; the post below sends the payload as the page gave it,
  // which its signature may depend on.
  const std::string redacted = redact_pioneer_payload(*payload);
  PioneerExchange exchange{.tag = kTag, .url = *request_url, .timestamp = headers->timestamp, .payload = redacted};
  // Serves both a URL that does not parse and a failed post, so the log and the caller get the
  // same text.
  const auto fail = [&](const platform::HttpFailure& failure, std::string_view url) -> commands::CommandResult {
    std::string text = describe_http_error(failure, url);
    exchange.status = failure.status;
    exchange.transport_error = text;
    log_pioneer_exchange(exchange);
    return std::unexpected(std::move(text));
  };

  const auto target = parse_web_url(*request_url);
  if (!target) return fail(builder_failure(target.error()), *request_url);
  if (auto allowed = check_destination(*args.app(), *target); !allowed) {
    log::warn(kCommandsLogTarget,
              "[PioneerAPI][" + std::string(kTag) + "] Request refused: " + escape_controls(allowed.error()));
    return std::unexpected(std::move(allowed.error()));
  }

  auto request_headers = pioneer_headers(headers->timestamp, headers->signature, headers->api_key);
  request_headers.emplace_back("Content-Type", "application/json");
  // The address is written from the parsed target that passed the check, not from the page's text,
  // so the two cannot be read differently.
  const std::string url = target->serialize();
  auto answer = post_to_pioneer(url, std::move(request_headers), *payload);
  if (!answer) return fail(answer.error(), url);
  // Such an answer is logged but still returned as a result: a 500, or a 200 with an errorMessage,
  // reaches the page as its body, and the page has to look into it.
  if (answer->status < 200 || answer->status > 299 || carries_error_message(answer->body)) {
    exchange.status = answer->status;
    exchange.body = answer->body;
    log_pioneer_exchange(exchange);
  }
  return std::move(answer->body);
}

}  // namespace ve::pioneer_api
