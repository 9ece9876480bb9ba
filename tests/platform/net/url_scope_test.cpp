/*
 * Checks which URLs a pattern admits, then how whole allow and deny lists combine. The first two
 * tests run tables of URLs through url_matches, one for patterns that name a domain and one for
 * patterns that name just a scheme. The last goes through scope_permits, which applies such
 * patterns from a config::Scope.
 */
#include "src/platform/net/url_scope.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(UrlScope, HostPatternsAdmitOnlyHttpsHostsBelowTheDomain) {
  struct Case {
    const char* url;
    bool matches;
  };
  const Case cases[] = {
      {"https://api.courier.com/api/Orders", true},
      {"https://a.b.courier.com/", true},
      {"https://API.Courier.COM/x", true},
      {"https://api.courier.com:8443/x?y=1#z", true},
      {"https://api.courier.com", true},
      {"https://user:pw@api.courier.com/", true},
      {"HTTPS://api.courier.com/", true},
      {"https://courier.com/", false},
      {"http://api.courier.com/", false},
      {"wss://api.courier.com/", false},
      {"https://evilcourier.com/", false},
      {"https://api.courier.com.evil.net/", false},
      {"https://api.courier.com@evil.net/", false},
      {"https://evil.net?.courier.com", false},
      {"https://evil.net#.courier.com", false},
      {"https://evil.net\\@api.courier.com/", false},
      {"https://evil.net%2f.courier.com/", false},
      {"https://.courier.com/", false},
      {"https://a..courier.com/", false},
      {"https:// api.courier.com/", false},
      {"https://api.courier.com/\r\nX: y", false},
      {"https:api.courier.com", false},
      {"api.courier.com/x", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::url_matches("https://*.courier.com", c.url), c.matches) << c.url;
}

TEST(UrlScope, SchemePatternsAdmitEveryUrlOfTheirScheme) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  };
  // The scheme must match as a whole, ignoring case: "MAILTO:" fits "mailto:*", while "mailtox:"
  // does not, and neither does "https" without its separator.
  const Case cases[] = {
      {"mailto:*", "mailto:someone@example.com", true},
      {"mailto:*", "MAILTO:someone@example.com", true},
      {"tel:*", "tel:+15551234", true},
      {"http://*", "http://example.com/a?b", true},
      {"https://*", "https://example.com/", true},
      {"https://*", "http://example.com/", false},
      {"http://*", "https://example.com/", false},
      {"mailto:*", "mailtox:someone@example.com", false},
      {"https://*", "file:///etc/passwd", false},
      {"https://*", "javascript:alert(1)", false},
      {"https://*", "https", false},
      // Not a pattern form this scope knows: matches nothing.
      {"https://api.courier.com", "https://api.courier.com", false},
      {"*", "https://example.com", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::url_matches(c.pattern, c.url), c.matches) << c.pattern << " ~ " << c.url;
}

TEST(UrlScope, ADenyPatternOutweighsAnAllowPattern) {
  // db.internal.courier.com fits both the first allow pattern and the deny pattern, so it shows
  // which list wins.
  config::Scope scope{.allow = {"https://*.courier.com", "https://*.product.com"},
                      .deny = {"https://*.internal.courier.com"}};
  EXPECT_TRUE(platform::scope_permits(scope, "https://api.courier.com/"));
  EXPECT_TRUE(platform::scope_permits(scope, "https://www.product.com/"));
  EXPECT_FALSE(platform::scope_permits(scope, "https://db.internal.courier.com/"));
  // An empty scope permits nothing: a URL needs an allow pattern that fits.
  EXPECT_FALSE(platform::scope_permits(config::Scope{}, "https://api.courier.com/"));
}

}  // namespace
}  // namespace ve
