/*
 * Prepares outside text for a log line by masking URL credentials, escaping control characters and
 * cutting long text. The last two step through the text one decoded character at a time.
 */
#include "src/pioneer_api/log_text.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "src/text/utf8.hpp"

namespace ve::pioneer_api {

std::string mask_userinfo(std::string_view url) {
  // After "scheme:" and its slashes, the authority runs to the first of "/\?#".
  std::size_t start = url.find(':');
  if (start == std::string_view::npos) return std::string(url);
  ++start;
  while (start < url.size() && (url[start] == '/' || url[start] == '\\')) ++start;
  // find_first_of gives npos when nothing follows the host; min turns that into the end of the
  // text.
  const std::size_t end = std::min(url.find_first_of("/\\?#", start), url.size());
  const std::size_t at = url.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start)) + "***" + std::string(url.substr(start + at));
}

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto decoded = text::decode_utf8(text);
    const char32_t cp = decoded.code_point;
    if (!decoded.well_formed || !(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))) {
      out.append(text.substr(0, decoded.length));
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(cp));
    }
    // The loop relies on decode_utf8 reporting a length of at least one, for malformed bytes too.
    text.remove_prefix(decoded.length);
  }
  return out;
}

std::string truncate_for_log(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = 0;
  while (cut < limit) {
    const auto decoded = text::decode_utf8(text.substr(cut));
    // Stops before a character that would cross the limit: three 3-byte characters with a limit of
    // 5 are cut at 3, and 6 are reported as left out.
    if (cut + decoded.length > limit) break;
    cut += decoded.length;
  }
  return fmt::format("{}... [truncated {} chars]", text.substr(0, cut), text.size() - cut);
}

}  // namespace ve::pioneer_api
