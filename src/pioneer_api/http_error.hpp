// One line of text for a failed PioneerRx request, which the page is rejected with
// and the log shows: "{message}[ for url ({url})][ [kind: …]][ [sources: … -> …]]".
//   builder error [kind: builder] [sources: relative URL without a base]
//   error sending request for url (https://host/x) [kind: request, connect] [sources: …]
//   request or response body error [kind: timeout, body] [sources: …]
#pragma once
#include <string>
#include <string_view>

#include "src/platform/net/http_client.hpp"

namespace ve::pioneer_api {

// `url` is the request's; its user information is masked.
std::string describe_http_error(const platform::HttpFailure& failure, std::string_view url);

// A request that could not be built from `reason` (a URL that does not read, say).
platform::HttpFailure builder_failure(std::string reason);

}  // namespace ve::pioneer_api
