/*
 * Assembles the program's constant settings, and supplies the version parser and the icon drawing
 * that go with them. The configuration copies its texts into owned strings and its icon into a
 * fixed array, but only points to the asset table, which must therefore outlive it. The icon is
 * computed pixel by pixel, so no image file is read.
 */
#include "config/app_config.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "build_settings.hpp"
#include "config/product_icon.hpp"

namespace ve::config {

std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  // Lets one loop fill the three fields in order; "1.0.7" stores 1, 0 and 7.
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    // No leading zeros, as semantic versioning demands.
    if (p != end && *p == '0' && p + 1 != end && p[1] >= '0' && p[1] <= '9') return std::nullopt;
    // For an unsigned target, from_chars takes no sign or leading blank and reports overflow as an
    // error, so "1.-2.3", "1..3" and oversized numbers all fail here.
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    if (ec != std::errc{} || next == p) return std::nullopt;
    p = next;
  }
  // Leftover text such as the "-beta" of "1.0.7-beta" rejects the whole version.
  if (p != end) return std::nullopt;
  return v;
}

std::vector<unsigned char> draw_product_icon(int size) {
  // The cast comes first so that the product is computed in size_t rather than int.
  std::vector<unsigned char> px(static_cast<std::size_t>(size) * size * 4);
  // The mark is laid out on a 32-unit square and scaled to the size asked.
  const double unit = 32.0 / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A white "V": two strokes from the top corners meeting at the bottom centre.
      double cx = (x + 0.5) * unit, cy = (y + 0.5) * unit;
      bool inside_band = cy > 6 && cy < 27;
      // The left stroke's centre moves from 7 at height 6 to 16 at height 27, and the right one
      // mirrors it from 25. At size 32, row 6 has its left centre near 7.2, so columns 5 to 8 turn
      // white.
      double left = 7 + (cy - 6) * (9.0 / 21.0);
      double right = 25 - (cy - 6) * (9.0 / 21.0);
      bool mark = inside_band && (std::abs(cx - left) < 2.2 || std::abs(cx - right) < 2.2);
      unsigned char* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = mark ? 255 : 198;
      p[1] = mark ? 255 : 32;
      p[2] = mark ? 255 : 42;
      p[3] = 255;
    }
  }
  return px;
}

IconPixels draw_default_window_icon() {
  IconPixels px{};
  auto drawn = draw_product_icon(icon_size);
  // The copy checks no bounds: both sides hold 32 * 32 * 4 = 4096 bytes because both derive from
  // icon_size.
  std::copy(drawn.begin(), drawn.end(), px.begin());
  return px;
}

AppConfiguration build_app_configuration(const AssetTable& assets) {
  AppConfiguration c;
  c.product_name = std::string(product_name);
  c.version = std::string(app_version);
  c.identifier = std::string(identifier);
  // The label is the text the access list's grants name; a window labelled otherwise would match
  // none of them.
  c.window = WindowSettings{
      .label = "main",
      .url = "index.html",
      .title = std::string(product_name),
      .width = 1360,
      .height = 800,
  };
  c.package = PackageInfo{
      .name = std::string(product_name),
      .version = std::string(app_version),
      .authors = "you",
      .description = "A desktop application",
      .package_name = std::string(package_name),
  };
  c.sql_preload = {std::string(local_database)};
  c.updater = UpdaterSettings{
      .endpoints = {std::string(build::update_endpoint)},
      .pubkey = std::string(build::update_pubkey),
      .install_mode = "passive",
  };
  c.default_window_icon = draw_default_window_icon();
  c.assets = &assets;
#ifndef NDEBUG
  c.dev_tools = true;
#endif
  return c;
}

}  // namespace ve::config
