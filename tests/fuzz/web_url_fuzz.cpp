// libFuzzer target for the PioneerRx relay's own URL reader. A URL that reads is
// written back in a form that reads as the same URL, and libcurl, which sends the
// request, takes that form to the same scheme, host and port or refuses it (some
// host names the URL Standard allows, such as "a)b", it does not take). A host that
// reads reads again as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/pioneer_api/url_host.hpp"
#include "src/pioneer_api/web_url.hpp"
#include "src/platform/net/url_parts.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::pioneer_api;

bool same_url(const WebUrl& a, const WebUrl& b) {
  return a.scheme == b.scheme && a.username == b.username && a.password == b.password && a.host == b.host &&
         a.port == b.port && a.path == b.path && a.query == b.query;
}

void check_url(std::string_view text) {
  const auto url = parse_web_url(text);
  if (!url) return;
  const std::string written = url->serialize();
  const auto again = parse_web_url(written);
  VE_FUZZ_CHECK(again && same_url(*url, *again));
  VE_FUZZ_CHECK(again->serialize() == written);
  if (url->scheme != "http" && url->scheme != "https") return;
  const auto origin = ve::platform::url_origin(written);
  VE_FUZZ_CHECK(!origin || origin->scheme == url->scheme && origin->host == url->host &&
                               origin->port == std::to_string(url->effective_port()));
}

void check_host(std::string_view text) {
  const auto host = parse_url_host(text);
  if (!host) return;
  const auto again = parse_url_host(*host);
  VE_FUZZ_CHECK(again && *again == *host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_url(text);
  check_host(text);
  return 0;
}
