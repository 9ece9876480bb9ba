// One POST to the PioneerRx web API on a client of its own, with the standard
// certificate checks, no redirect followed, and time limits so that a silent
// server cannot hold a command for ever.
#pragma once
#include <chrono>
#include <expected>
#include <string>

#include "src/platform/net/http_client.hpp"

namespace ve::pioneer_api {

struct PioneerTimeouts {
  std::chrono::milliseconds connect{30'000};
  std::chrono::milliseconds total{120'000};
};

struct PioneerAnswer {
  long status = 0;
  std::string body;  // decoded by the Content-Type's charset, UTF-8 by default; bad bytes as U+FFFD
};

// `url` must already be a URL that parse_web_url wrote. Besides `headers` (in
// their order) only the client's own go out: Accept "*/*", Host, Content-Length.
std::expected<PioneerAnswer, platform::HttpFailure> post_to_pioneer(std::string url, platform::HttpHeaders headers,
                                                                    std::string body,
                                                                    const PioneerTimeouts& timeouts = {});

}  // namespace ve::pioneer_api
