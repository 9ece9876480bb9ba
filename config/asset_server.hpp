// Answers app:// page requests from the embedded asset table; never reads the disk.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"

namespace ve::config {

struct AssetResponse {
  int status;
  std::string mime_type;
  std::vector<unsigned char> body;
  std::string content_security_policy;  // for documents; empty for everything else
};

// The policy every document of the page is served with: scripts, styles, fonts and
// images only from our own scheme (images also from data: and blob: URLs, which the
// label PDFs are drawn from), inline scripts never, and no network at all: the
// courier and pharmacy calls go through the shell's HTTP service.
std::string_view content_security_policy();

// `request_path` is the URI path as sent ("/assets/app.js", percent escapes intact).
// Unknown paths fall back to "<path>.html", "<path>/index.html", then the entry
// document, so client-side routes load the page; 500 when even that is missing.
// A document carries content_security_policy().
AssetResponse resolve_asset_request(const AssetTable& table, std::string_view request_path);

}  // namespace ve::config
