// libFuzzer target for the URL scope check. The text is a pattern, a line feed and
// a URL, or a URL alone. A URL that a "scheme://*.domain" pattern lets through
// must lead, as libcurl reads it, to that scheme and a host below that domain.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/platform/net/url_parts.hpp"
#include "src/platform/net/url_scope.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

void check_below(std::string_view scheme, std::string_view domain, std::string_view url) {
  std::string pattern = std::string(scheme) + "://*." + std::string(domain);
  if (!ve::platform::url_matches(pattern, url)) return;
  const auto origin = ve::platform::url_origin(url);
  VE_FUZZ_CHECK(origin && origin->scheme == scheme);
  const std::string_view host = origin->host;
  VE_FUZZ_CHECK(host.size() > domain.size() + 1 && host.ends_with(domain) &&
                host[host.size() - domain.size() - 1] == '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto line_feed = text.find('\n');
  if (line_feed != std::string_view::npos) {
    const auto pattern = text.substr(0, line_feed);
    const auto url = text.substr(line_feed + 1);
    (void)ve::platform::url_matches(pattern, url);
    (void)ve::platform::resolve_url(url, pattern);
  }
  check_below("https", "example.com", text);
  check_below("http", "courier.test", text);
  (void)ve::platform::scope_permits({{"https://*.example.com", "app:*"}, {"https://*.bad.example.com"}}, text);
  return 0;
}
