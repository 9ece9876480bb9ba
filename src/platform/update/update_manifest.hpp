// The update source's manifest, "/updates/update.json": the newest version, and
// per platform the package's address and its minisign signature (the signature
// file in Base64). Read strictly: an unknown top-level key is skipped, anything
// malformed fails the whole manifest.
//   {"version": "1.0.8", "notes": "...", "pub_date": "2026-12-15T12:00:00Z",
//    "platforms": {"linux-x86_64-deb": {"url": "https://...", "signature": "..."}}}
#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ve::platform {

// Larger than any manifest a release writes; a bigger answer is not read.
inline constexpr std::size_t kManifestSizeLimit = 64 * 1024;

// The manifest key of the package this build installs.
std::string_view update_platform_key();

struct UpdateOffer {
  std::string version;
  std::string notes;           // empty when the manifest has none
  std::string pub_date;        // as written; empty when the manifest has none
  std::string url;             // https
  std::string signature_file;  // the minisign signature file's text
};

// This platform's offer, or nothing when the manifest lists no package for it.
std::expected<std::optional<UpdateOffer>, std::string> parse_update_manifest(std::string_view text,
                                                                             std::string_view platform);

}  // namespace ve::platform
