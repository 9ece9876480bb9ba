// The built-in configuration: constant data of the executable, built once at
// start-up and read-only afterwards.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"

namespace ve::config {

inline constexpr std::string_view product_name = "Verudoraz Evoruduz";
inline constexpr std::string_view app_version = "1.0.7";
inline constexpr std::string_view identifier = "com.rerovezavivu.verudoraz-evoruduz";
inline constexpr std::string_view package_name = "verudoraz-evoruduz";
inline constexpr std::string_view local_database = "sqlite:verudoraz-evoruduz.db";

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
  std::string text() const;
};
// Parses "MAJOR.MINOR.PATCH" (no pre-release or build part); nothing on any other text.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct WindowSettings {
  std::string label;
  std::string url;  // document of the embedded page
  std::string title;
  int width = 0, height = 0;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true, focus = true, decorations = true, center = false;
};

struct PackageInfo {
  std::string name, version, authors, description, package_name;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;        // Base64 of a minisign public-key file; empty = updates off
  std::string install_mode;  // "passive"
};

inline constexpr int icon_size = 32;
using IconPixels = std::array<unsigned char, icon_size * icon_size * 4>;  // RGBA, rows from the top

struct AppConfiguration {
  std::string product_name, version, identifier;
  WindowSettings window;
  PackageInfo package;
  std::vector<std::string> sql_preload;
  UpdaterSettings updater;
  IconPixels default_window_icon{};
  const AssetTable* assets = nullptr;
  bool dev_tools = false;
};

AppConfiguration build_app_configuration(const AssetTable& assets);

// The 32 x 32 product icon: a red field bearing a white mark.
IconPixels draw_default_window_icon();

}  // namespace ve::config
