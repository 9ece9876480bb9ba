// Where a URL leads, as the courier client decides where its key may go.
#include "src/platform/net/url_parts.hpp"

#include <gtest/gtest.h>

namespace ve::platform {
namespace {

TEST(UrlParts, OriginsCompareSchemeHostAndPort) {
  const auto base = url_origin("https://API.Courier.example/v1/");
  ASSERT_TRUE(base);
  // The host is lowercased, the path dropped and the missing port filled in from the scheme, which
  // is why the explicit :443 below compares equal.
  EXPECT_EQ(*base, (UrlOrigin{"https", "api.courier.example", "443"}));
  EXPECT_EQ(url_origin("https://api.courier.example:443/pod?x=1"), base);
  EXPECT_NE(url_origin("http://api.courier.example/pod"), base);
  EXPECT_NE(url_origin("https://api.courier.example:8443/pod"), base);
  EXPECT_NE(url_origin("https://api.courier.example.evil.test/pod"), base);
  // Text before the @ is user info, so the host here is evil.test.
  EXPECT_NE(url_origin("https://user@evil.test/api.courier.example"), base);
  EXPECT_FALSE(url_origin("/pod/1"));
  EXPECT_FALSE(url_origin(""));
}

TEST(UrlParts, RedirectLocationsReadAgainstTheirRequest) {
  // Against /a/b, "c" replaces the last segment and gives /a/c. "//other.example/x" keeps only the
  // scheme, so port 8443 is gone from the result.
  const std::pair<std::string, std::string> cases[] = {
      {"/b/c", "https://h.example:8443/b/c"},
      {"c", "https://h.example:8443/a/c"},
      {"//other.example/x", "https://other.example/x"},
      {"http://plain.example/y", "http://plain.example/y"},
  };
  for (const auto& [location, url] : cases)
    EXPECT_EQ(resolve_url("https://h.example:8443/a/b", location), url) << location;
}

}  // namespace
}  // namespace ve::platform
