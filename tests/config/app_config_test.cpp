/*
 * Checks the values compiled into the program: its identity, main window, updater settings, drawn
 * icon and version parser. The configuration is built from an asset table supplied by the caller,
 * and here an empty one will do. The icon and the parser stand alone and need no configuration.
 */
#include "config/app_config.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(AppConfig, IdentityWindowAndServicesAreBuiltIn) {
  config::AssetTable none{};
  auto c = config::build_app_configuration(none);
  EXPECT_EQ(c.product_name, "Verudoraz Evoruduz");
  EXPECT_EQ(c.version, "1.0.7");
  EXPECT_EQ(c.identifier, "com.rerovezavivu.verudoraz-evoruduz");
  EXPECT_EQ(c.identifier.size(), 35u);
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.title, "Verudoraz Evoruduz");
  EXPECT_EQ(c.window.width, 1360);
  EXPECT_EQ(c.window.height, 800);
  EXPECT_TRUE(c.window.resizable && c.window.decorations && c.window.visible);
  EXPECT_FALSE(c.window.center);
  EXPECT_EQ(c.package.package_name, "verudoraz-evoruduz");
  EXPECT_EQ(c.sql_preload, std::vector<std::string>{"sqlite:verudoraz-evoruduz.db"});
  EXPECT_EQ(c.updater.install_mode, "passive");
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(c.updater.endpoints[0].ends_with("/updates/update.json"));
  // The configuration keeps the address of the table and no copy, so the table has to live as long
  // as the configuration.
  EXPECT_EQ(c.assets, &none);
}

TEST(AppConfig, DefaultIconIsAnOpaqueRedFieldWithAWhiteMark) {
  auto px = config::draw_default_window_icon();
  // 4096 bytes are 1024 pixels of four bytes each, which is why the loop steps by 4. The assertion
  // keeps its indexing within bounds.
  ASSERT_EQ(px.size(), 4096u);
  size_t red = 0, white = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    EXPECT_EQ(px[i + 3], 255) << "pixel " << i / 4;
    if (px[i] == 198 && px[i + 1] == 32 && px[i + 2] == 42) ++red;
    if (px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255) ++white;
  }
  // The two counts must cover all 1024 pixels, so no blended shade is allowed at the edge of the
  // mark.
  EXPECT_EQ(red + white, 1024u);
  EXPECT_GT(white, 50u);
  EXPECT_EQ(px[0], 198) << "the top-left corner is field, not mark";
}

TEST(AppConfig, SemanticVersions) {
  struct Case {
    const char* text;
    std::optional<std::string> written;
  };
  for (const auto& c : std::vector<Case>{{"1.0.7", "1.0.7"},
                                         {"10.20.30", "10.20.30"},
                                         {"0.0.0", "0.0.0"},
                                         {"1.0", std::nullopt},
                                         {"1.0.7.0", std::nullopt},
                                         {"01.0.7", std::nullopt},
                                         {"1.0.7-beta", std::nullopt},
                                         {"1..7", std::nullopt},
                                         {"", std::nullopt},
                                         {"v1.0.7", std::nullopt}}) {
    auto v = config::parse_semantic_version(c.text);
    // Comparing the text written back checks the parsed numbers too, not just acceptance. Exactly
    // three numbers pass, without leading zeros, prefix or suffix.
    EXPECT_EQ(v ? std::optional(v->text()) : std::nullopt, c.written) << c.text;
  }
}

}  // namespace
}  // namespace ve
