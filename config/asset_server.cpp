#include "config/asset_server.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "src/platform/log/log.hpp"

namespace ve::config {
namespace {

constexpr std::string_view kLogTarget = "vazazovid_urirudav_uri::assets";
constexpr std::string_view kEntryDocument = "index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode-recommended
// practice), so decoded escapes can never smuggle invalid UTF-8 into a key or a log line.
std::string replace_invalid_utf8(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80)
      length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead == 0xE0) {
      length = 3;
      low = 0xA0;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xED) high = 0x9F;
    } else if (lead == 0xF0) {
      length = 4;
      low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3)
      length = 4;
    else if (lead == 0xF4) {
      length = 4;
      high = 0x8F;
    }

    std::size_t good = length == 0 ? 0 : 1;  // bytes of the sequence seen to be valid
    while (good < length && i + good < s.size()) {
      const auto c = static_cast<unsigned char>(s[i + good]);
      const bool ok = good == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      ++good;
    }
    if (length != 0 && good == length) {
      out.append(s.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      i += good == 0 ? 1 : good;
    }
  }
  return out;
}

// "/" + the non-empty parts of `path` that are not ".", joined by "/".
std::string table_key(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string_view mime_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain"},
  }};
  const std::string_view name = key.substr(key.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string_view ext = name.substr(dot + 1);
  for (const auto& [known, type] : kTypes) {
    const bool same =
        known.size() == ext.size() && std::equal(known.begin(), known.end(), ext.begin(), [](char a, char b) {
          return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
        });
    if (same) return type;
  }
  return "application/octet-stream";
}

}  // namespace

std::string_view content_security_policy() {
  // Scripts by origin, not by the embedded hashes: WebKitGTK matches a hash only to
  // inline scripts, and our scheme serves nothing but the embedded files. Inline
  // styles stay allowed: Vue and the component kit set style attributes, and a style
  // can load nothing the other directives refuse.
  return "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
         "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-src 'none'; "
         "object-src 'none'; worker-src 'none'";
}

AssetResponse resolve_asset_request(const AssetTable& table, std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = replace_invalid_utf8(percent_decode(request_path));
  if (path.empty())
    path = kEntryDocument;
  else if (path.starts_with('/'))
    path.erase(0, 1);

  const std::array<std::string, 4> candidates{table_key(path), table_key(path + ".html"),
                                              table_key(path + "/index.html"), table_key(kEntryDocument)};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) {
      log::debug(kLogTarget, "asset " + candidates[i - 1] + " not found; trying " + candidates[i]);
    }
    if (auto body = table.get(candidates[i])) {
      const std::string_view mime = mime_type_for(candidates[i]);
      return {200, std::string(mime), *std::move(body),
              mime == "text/html" ? std::string(content_security_policy()) : std::string()};
    }
  }
  const std::string message = "asset not found: " + path;
  return {500, "text/plain", std::vector<unsigned char>(message.begin(), message.end()), {}};
}

}  // namespace ve::config
