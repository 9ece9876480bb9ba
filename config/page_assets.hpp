// The page build (ui/dist) embedded at build time by ve-embed-assets.
#pragma once
#include "config/asset_table.hpp"

namespace ve::config {
extern const AssetTable kPageAssets;
}  // namespace ve::config
