/*
 * Reduces a configured URL text to its origin: one function parses it and strips path and query,
 * the other calls it and returns the text form.
 */
#include "src/pioneer_api/base_url.hpp"

#include "src/text/white_space.hpp"

namespace ve::pioneer_api {

std::expected<WebUrl, std::string> parse_pioneer_base_url(std::string_view configured) {
  auto url = parse_web_url(text::trim_white_space(configured));
  if (!url) return url;
  url->path = "/";
  url->query.reset();
  return url;
}

std::expected<std::string, std::string> normalize_pioneer_base_url(std::string_view configured) {
  auto url = parse_pioneer_base_url(configured);
  if (!url) return std::unexpected(std::move(url.error()));
  return url->prefix();
}

}  // namespace ve::pioneer_api
