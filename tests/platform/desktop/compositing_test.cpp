/*
 * Checks the desktop choice of compositing, which depends on the forced value alone, and the
 * resulting use of the CPU for painting. It also checks the environment switches used when drawing
 * without GL, collected into a map so they can be looked up by name.
 */
#include "src/platform/desktop/compositing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace ve {
namespace {

using platform::Compositing;

TEST(Compositing, OnlyTheVariableSetToOffDrawsWithoutIt) {
  struct Case {
    const char* forced;
    Compositing expected;
  };
  // The match is exact: "OFF" and the empty string leave the default in place.
  const Case cases[] = {
      {nullptr, Compositing::webkit_default},
      {"on", Compositing::webkit_default},
      {"off", Compositing::never},
      {"", Compositing::webkit_default},
      {"OFF", Compositing::webkit_default},
      {"yes", Compositing::webkit_default},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::choose_compositing(c.forced), c.expected) << (c.forced ? c.forced : "(unset)");
}

TEST(Compositing, OnlyCompositingOnASoftwareRendererPaintsWithTheCpu) {
  EXPECT_TRUE(platform::paint_with_cpu(Compositing::webkit_default, true));
  EXPECT_FALSE(platform::paint_with_cpu(Compositing::webkit_default, false));
  EXPECT_FALSE(platform::paint_with_cpu(Compositing::never, true));
  EXPECT_FALSE(platform::paint_with_cpu(Compositing::never, false));
}

// A map would silently keep one of two entries with the same name, so a failed `emplace` is
// reported as a duplicate.
std::map<std::string, std::string> as_map(const std::vector<platform::Switch>& switches) {
  std::map<std::string, std::string> out;
  for (const auto& s : switches) EXPECT_TRUE(out.emplace(s.name, s.value).second) << s.name << " twice";
  return out;
}

TEST(Compositing, DrawnWithoutGlNothingHereLoadsTheGlDriver) {
  for (bool render_node : {true, false}) {
    auto switches = as_map(platform::switches_without_gl(render_node));
    // `operator[]` yields an empty string for a missing switch, so absence fails the comparison
    // too. It would also insert the name, which is why the device switch is tested with `contains`
    // first.
    EXPECT_EQ(switches["GDK_GL"], "disable");
    EXPECT_EQ(switches["WEBKIT_DISABLE_DMABUF_RENDERER"], "1");
    // A GPU that is there stays WebKit's to find; with none, the device named must not exist.
    EXPECT_EQ(switches.contains("WEBKIT_WEB_RENDER_DEVICE_FILE"), !render_node);
    if (!render_node) {
      const std::filesystem::path device = switches["WEBKIT_WEB_RENDER_DEVICE_FILE"];
      // A relative path would depend on the working folder, and so might happen to exist.
      EXPECT_TRUE(device.is_absolute());
      EXPECT_FALSE(std::filesystem::exists(device)) << device;
    }
  }
}

}  // namespace
}  // namespace ve
