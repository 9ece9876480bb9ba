/*
 * Reads and joins URLs through libcurl's URL handles, each owned by a smart pointer and freed on
 * return. Parsing comes first; a part is then copied out of the handle as a string, and a missing
 * part or a failed parse ends in an empty optional.
 */
#include "src/platform/net/url_parts.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace ve::platform {
namespace {

using Handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// Null both when no handle could be made and when the URL does not parse, so callers need one
// test.
Handle parsed(std::string_view url) {
  Handle handle(curl_url(), curl_url_cleanup);
  if (handle && curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) handle.reset();
  return handle;
}

}  // namespace

std::optional<UrlOrigin> url_origin(std::string_view url) {
  Handle handle = parsed(url);
  if (!handle) return std::nullopt;
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  // Without the flag, a URL that names no port would have none to give; with it, an https one
  // yields "443".
  auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return UrlOrigin{lower(*scheme), lower(*host), *port};
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view reference) {
  Handle handle = parsed(base);
  if (!handle) return std::nullopt;
  // Set on a handle that holds a URL, a relative reference is resolved against it.
  if (curl_url_set(handle.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK) return std::nullopt;
  // From a base path /a/b the reference "c" leads to /a/c; an absolute reference replaces the
  // base.
  return part(handle.get(), CURLUPART_URL);
}

}  // namespace ve::platform
