/*
 * Builds the one-line description of a failed request from its stage, its time-out flag and its
 * two cause texts. The stage picks the message and the kinds, and the causes are added at the end
 * if there are any.
 */
#include "src/pioneer_api/http_error.hpp"

#include <vector>

#include "src/pioneer_api/log_text.hpp"

namespace ve::pioneer_api {
namespace {

using Stage = platform::HttpFailure::Stage;

std::string join(const std::vector<std::string_view>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

std::string describe_http_error(const platform::HttpFailure& failure, std::string_view url) {
  std::string text;
  std::vector<std::string_view> kinds;  // in the order builder, request, connect, timeout, body
  switch (failure.stage) {
    case Stage::Build:
      text = "builder error";
      kinds = {"builder"};
      break;
    case Stage::Connect:
    case Stage::Send:
      text = "error sending request for url (" + mask_userinfo(url) + ")";
      kinds = {"request"};
      // Connect and Send share one message and differ only here: a connection that timed out reads
      // "[kind: request, connect, timeout]", a timed-out send "[kind: request, timeout]".
      if (failure.stage == Stage::Connect) kinds.push_back("connect");
      if (failure.timed_out) kinds.push_back("timeout");
      break;
    case Stage::Receive:
      text = "request or response body error";
      if (failure.timed_out) kinds.push_back("timeout");
      kinds.push_back("body");
      break;
  }
  text += " [kind: " + join(kinds, ", ") + "]";
  std::vector<std::string_view> causes;
  // Empty texts are left out, so a reason "a" with detail "b" gives "a -> b", and a reason alone
  // has no dangling arrow.
  for (const auto& cause : {std::string_view(failure.reason), std::string_view(failure.detail)})
    if (!cause.empty()) causes.push_back(cause);
  if (!causes.empty()) text += " [sources: " + join(causes, " -> ") + "]";
  return text;
}

platform::HttpFailure builder_failure(std::string reason) {
  return {.stage = Stage::Build, .reason = std::move(reason)};
}

}  // namespace ve::pioneer_api
