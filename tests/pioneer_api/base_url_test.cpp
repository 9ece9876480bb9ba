#include "src/pioneer_api/base_url.hpp"

#include <gtest/gtest.h>

namespace ve::pioneer_api {
namespace {

// Successes checked against a WHATWG URL implementation (Node's URL).
TEST(PioneerBaseUrl, ReducesTheUrlToItsOrigin) {
  struct Case {
    const char* input;
    const char* origin;
  };
  for (const auto& c : {
           Case{" https://Pioneer.Example.COM/api/?x=1#top \n", "https://pioneer.example.com"},
           Case{"\u00a0https://pioneer.example.com:443///\u3000", "https://pioneer.example.com"},
           Case{"https://pioneer.example.com:8443/a", "https://pioneer.example.com:8443"},
           Case{"HTTPS://user:p%40ss@Host.example:08443/x", "https://user:p%40ss@host.example:8443"},
           Case{"https://a@b@host.example/", "https://a%40b@host.example"},
           Case{"https://user:@host.example/", "https://user@host.example"},
           Case{"https://:pw@host.example/", "https://:pw@host.example"},
           Case{"https:\\\\host.example\\path", "https://host.example"},
           Case{"https:host.example", "https://host.example"},
           Case{"https://ho\tst.exa\nmple/", "https://host.example"},
           Case{"https://host.example:", "https://host.example"},
           Case{"https://host.example?x", "https://host.example"},
           Case{"https://host.example.:443", "https://host.example."},
           Case{"http://host.example:80/", "http://host.example"},
           Case{"http://host.example:443/", "http://host.example:443"},
           Case{"https://0x7f.1/", "https://127.0.0.1"},
           Case{"https://127.1/", "https://127.0.0.1"},
           Case{"https://0.0.0.0x/", "https://0.0.0.0"},
           Case{"https://[0:0:0:0:0:0:0:1]:8443/", "https://[::1]:8443"},
           Case{"https://[1:0:0:2:0:0:0:3]/", "https://[1:0:0:2::3]"},
           Case{"https://[::ffff:192.168.0.1]/", "https://[::ffff:c0a8:1]"},
           Case{"https://b\u00fccher.example/", "https://xn--bcher-kva.example"},
           Case{"https://B\u00dcCHER.example/", "https://xn--bcher-kva.example"},
           Case{"https://\uff41\uff42\uff43.example/", "https://abc.example"},
           Case{"https://ex%41mple.com/", "https://example.com"},
           Case{"https://-abc.example/", "https://-abc.example"},
           Case{"https://a_b.example/", "https://a_b.example"},
       }) {
    const auto origin = normalize_pioneer_base_url(c.input);
    ASSERT_TRUE(origin) << c.input << ": " << origin.error();
    EXPECT_EQ(*origin, c.origin) << c.input;
  }
}

TEST(PioneerBaseUrl, FailsWithTheUrlReadersMessage) {
  struct Case {
    const char* input;
    const char* message;
  };
  for (const auto& c : {
           Case{"pioneer.example.com", "relative URL without a base"},
           Case{"", "relative URL without a base"},
           Case{" \t ", "relative URL without a base"},
           Case{"1https://host.example", "relative URL without a base"},
           Case{"https:///", "empty host"},
           Case{"https://user@/x", "empty host"},
           Case{"https://:443/", "empty host"},
           Case{"https://host.example:65536/", "invalid port number"},
           Case{"https://host.example:44a/", "invalid port number"},
           Case{"https://192.168.0.257/", "invalid IPv4 address"},
           Case{"https://1.2.3.4.5/", "invalid IPv4 address"},
           Case{"https://09.1/", "invalid IPv4 address"},
           Case{"https://foo.09/", "invalid IPv4 address"},
           Case{"https://a.b.c.0x100/", "invalid IPv4 address"},
           Case{"https://[::1/", "invalid IPv6 address"},
           Case{"https://[1::2::3]/", "invalid IPv6 address"},
           Case{"https://[::1]x/", "invalid IPv6 address"},
           Case{"https://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
           Case{"https://exa mple.com/", "invalid domain character"},
           Case{"https://exa<mple.com/", "invalid domain character"},
           Case{"https://%zz.example/", "invalid domain character"},
           Case{"https://xn--zz.de/", "invalid international domain name"},
           Case{"mailto:pharmacy@example.com", "unsupported URL scheme"},
           Case{"file:///etc/passwd", "unsupported URL scheme"},
       }) {
    const auto origin = normalize_pioneer_base_url(c.input);
    ASSERT_FALSE(origin) << c.input << " gave " << *origin;
    EXPECT_EQ(origin.error(), c.message) << c.input;
  }
}

// What a request is sent to: the path as browsers write it, the fragment left off.
TEST(PioneerBaseUrl, RequestUrlsAreWrittenBackNormalised) {
  struct Case {
    const char* input;
    const char* url;
  };
  for (const auto& c : {
           Case{"https://Host.example/api/enterprise/method/process",
                "https://host.example/api/enterprise/method/process"},
           Case{"https://host.example/a/./b/../c/%2e%2E/d", "https://host.example/a/d"},
           Case{"https://host.example/a\\b/..", "https://host.example/a/"},
           Case{"https://host.example/a b/\u00e9?q=\"x y\"'#frag",
                "https://host.example/a%20b/%C3%A9?q=%22x%20y%22%27"},
           Case{"https://host.example", "https://host.example/"},
           Case{"https://pioneer.example\\@evil.example/", "https://pioneer.example/@evil.example/"},
       }) {
    const auto url = parse_web_url(c.input);
    ASSERT_TRUE(url) << c.input << ": " << url.error();
    EXPECT_EQ(url->serialize(), c.url) << c.input;
  }
}

}  // namespace
}  // namespace ve::pioneer_api
