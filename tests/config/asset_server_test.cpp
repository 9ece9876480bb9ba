/*
 * Checks how a request path from the page becomes a file of the embedded build, with its MIME type
 * and content policy. A path is decoded and tidied, then looked up as it stands, with .html added,
 * with /index.html added, and finally as the entry document. The first hit decides body, type and
 * policy. Tests on the whole build use the fixture table, and those that need a miss or an odd
 * name use a table with a single compressed asset.
 */
#include "config/asset_server.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/config/asset_test_support.hpp"

namespace ve::config {
namespace {

using test_support::brotli;
using test_support::SingleAssetTable;

std::vector<unsigned char> fixture(const std::string& relative) {
  return test_support::read_bytes(test_support::fixture_dir() / relative);
}

std::string body_text(const AssetResponse& r) { return {r.body.begin(), r.body.end()}; }

// Client-side routes and unknown folders end at the entry document with status 200, so a mistyped
// page path does not show as an error. Bodies are compared with the source files byte for byte.
TEST(AssetServer, ResolvesRequestsAgainstThePageBuild) {
  const struct {
    const char* request;
    const char* served_file;
    const char* mime;
  } cases[] = {
      {"/", "index.html", "text/html"},
      {"", "index.html", "text/html"},
      {"/settings", "index.html", "text/html"},  // client-side route: the entry document
      {"/settings/deep/route", "index.html", "text/html"},
      {"/assets/", "index.html", "text/html"},
      {"/Index.html", "index.html", "text/html"},  // only through the final fallback
      {"/about", "about.html", "text/html"},
      {"/sub", "sub/index.html", "text/html"},
      {"/sub/", "sub/index.html", "text/html"},
      {"/guide", "guide.html", "text/html"},  // ".html" is tried before "/index.html"
      {"/guide/index.html", "guide/index.html", "text/html"},
      {"/images/logo%5Fwhite.png", "images/logo_white.png", "image/png"},
      {"/images/icon%20name.svg", "images/icon name.svg", "image/svg+xml"},
      {"/assets/index-abc123.js", "assets/index-abc123.js", "text/javascript"},
      {"/assets/style-x.css", "assets/style-x.css", "text/css"},
      {"/assets//./style-x.css", "assets/style-x.css", "text/css"},
  };
  for (const auto& c : cases) {
    const AssetResponse r = resolve_asset_request(kFixtureAssets, c.request);
    EXPECT_EQ(r.status, 200) << c.request;
    EXPECT_EQ(r.mime_type, c.mime) << c.request;
    EXPECT_EQ(r.body, fixture(c.served_file)) << c.request;
  }
}

// Without an entry document nothing catches a miss; the message carries the decoded
// path, with each ill-formed UTF-8 sequence replaced by U+FFFD.
TEST(AssetServer, MissWithoutEntryDocumentIs500) {
  // The table stores Brotli data while the response carries the plain text, as the check on run()
  // at the end shows.
  const SingleAssetTable single("/app.js", brotli("run()"));
  // The reported path has lost its outer slashes, and the root request is named index.html. A
  // cut-off sequence counts as one replacement, an encoded surrogate as three. A percent sign
  // without two hex digits stays as it was.
  const struct {
    const char* request;
    std::string path;
  } cases[] = {
      {"/missing", "missing"},
      {"/", "index.html"},
      {"/caf%C3%A9/", "caf\u00e9"},
      {"/bad%FF", "bad\uFFFD"},
      {"/cut%E2%82", "cut\uFFFD"},
      {"/surrogate%ED%A0%80", "surrogate\uFFFD\uFFFD\uFFFD"},
      {"/overlong%C0%AF", "overlong\uFFFD\uFFFD"},
      {"/50%zz%4", "50%zz%4"},
  };
  for (const auto& c : cases) {
    const AssetResponse r = resolve_asset_request(single.table(), c.request);
    EXPECT_EQ(r.status, 500) << c.request;
    EXPECT_EQ(r.mime_type, "text/plain") << c.request;
    EXPECT_EQ(body_text(r), "asset not found: " + c.path) << c.request;
  }
  const AssetResponse found = resolve_asset_request(single.table(), "/app.js");
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(body_text(found), "run()");
}

// Only the last extension of the last path part counts, in either letter case: app.js.map is JSON,
// and the dot in the folder v1.2 gives README no type.
TEST(AssetServer, MimeTypeFollowsTheServedExtension) {
  const struct {
    const char* path;
    const char* mime;
  } cases[] = {
      {"/app.mjs", "text/javascript"},
      {"/app.js.map", "application/json"},
      {"/font.woff2", "font/woff2"},
      {"/font.woff", "font/woff"},
      {"/LOGO.PNG", "image/png"},
      {"/blob.dat", "application/octet-stream"},
      {"/v1.2/README", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const SingleAssetTable single(c.path, brotli("x"));
    const AssetResponse r = resolve_asset_request(single.table(), c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.mime_type, c.mime) << c.path;
  }
}

TEST(AssetServer, DocumentsCarryThePolicyThatKeepsThePageOnItsOwnScheme) {
  const std::string policy(content_security_policy());
  EXPECT_EQ(policy,
            "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-src 'none'; "
            "object-src 'none'; worker-src 'none'");
  // The policy follows the served file and not the request: /settings has no extension but is
  // answered with an HTML document, so it must carry the policy.
  for (const char* request : {"/", "/settings", "/about", "/sub/"})
    EXPECT_EQ(resolve_asset_request(kFixtureAssets, request).content_security_policy, policy) << request;
  // Scripts, styles and images leave the field empty, since the policy of the document that loads
  // them governs the page.
  for (const char* request : {"/assets/index-abc123.js", "/assets/style-x.css", "/images/logo%5Fwhite.png"})
    EXPECT_EQ(resolve_asset_request(kFixtureAssets, request).content_security_policy, "") << request;
}

}  // namespace
}  // namespace ve::config
