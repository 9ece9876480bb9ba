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
};

// `request_path` is the URI path as sent ("/assets/app.js", percent escapes intact).
// Unknown paths fall back to "<path>.html", "<path>/index.html", then the entry
// document, so client-side routes load the page; 500 when even that is missing.
AssetResponse resolve_asset_request(const AssetTable& table, std::string_view request_path);

}  // namespace ve::config
