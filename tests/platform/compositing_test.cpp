/*
 * Pins down two decisions as truth tables: whether web content is composited, from a forced value
 * and the kind of renderer, and whether painting then goes to the CPU.
 */
#include "src/platform/compositing.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

using platform::Compositing;

TEST(Compositing, TheVariableForcesEitherRoadElseTheMachineDecides) {
  struct Case {
    const char* forced;
    bool software_only;
    Compositing expected;
  };
  // An exact "off" or "on" beats the machine. Null, empty, "yes" and "ON" are treated alike: the
  // software-only flag decides.
  const Case cases[] = {
      {nullptr, true, Compositing::never}, {nullptr, false, Compositing::webkit_default},
      {"off", false, Compositing::never},  {"on", true, Compositing::webkit_default},
      {"", true, Compositing::never},      {"yes", false, Compositing::webkit_default},
      {"ON", true, Compositing::never},
  };
  // A null pointer must not be streamed as text, hence the "(unset)" label.
  for (const auto& c : cases)
    EXPECT_EQ(platform::choose_compositing(c.forced, c.software_only), c.expected)
        << (c.forced ? c.forced : "(unset)") << " software_only=" << c.software_only;
}

TEST(Compositing, OnlyCompositingOnASoftwareRendererPaintsWithTheCpu) {
  EXPECT_TRUE(platform::paint_with_cpu(Compositing::webkit_default, true));
  EXPECT_FALSE(platform::paint_with_cpu(Compositing::webkit_default, false));
  EXPECT_FALSE(platform::paint_with_cpu(Compositing::never, true));
  EXPECT_FALSE(platform::paint_with_cpu(Compositing::never, false));
}

}  // namespace
}  // namespace ve
