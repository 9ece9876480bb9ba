// A queue's resolution as CUPS gives it: dots per inch or per centimetre, across the page first.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <optional>

#include "src/platform/print/cups_resolution.hpp"

namespace ve {
namespace {

// Builds real IPP attributes and checks the whole number of dots per inch read from each. Only the
// value across the page counts, so 300 x 600 gives 300. Values per centimetre are multiplied by
// 2.54 and rounded: 80 gives 203.2, so 203. A resolution of zero gives no value.
TEST(DotsPerInch, AcrossThePageInDotsPerInch) {
  struct Case {
    int across, down;
    ipp_res_t units;
    std::optional<int> dpi;
  };
  for (const auto& c : {
           Case{203, 203, IPP_RES_PER_INCH, 203},
           Case{300, 600, IPP_RES_PER_INCH, 300},
           Case{118, 118, IPP_RES_PER_CM, 300},  // 299.72
           Case{80, 80, IPP_RES_PER_CM, 203},
           Case{0, 0, IPP_RES_PER_INCH, std::nullopt},
       }) {
    // The attribute belongs to this message and is freed with it, so it must be read before
    // ippDelete.
    ipp_t* printer = ippNew();
    ipp_attribute_t* attribute =
        ippAddResolution(printer, IPP_TAG_PRINTER, "printer-resolution-default", c.units, c.across, c.down);
    EXPECT_EQ(platform::dots_per_inch(attribute), c.dpi) << c.across << "x" << c.down << " " << c.units;
    ippDelete(printer);
  }
  // An attribute that is no resolution, or no attribute at all, gives no value either.
  ipp_t* printer = ippNew();
  EXPECT_EQ(platform::dots_per_inch(ippAddInteger(printer, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "resolution", 203)),
            std::nullopt);
  ippDelete(printer);
  EXPECT_EQ(platform::dots_per_inch(nullptr), std::nullopt);
}

}  // namespace
}  // namespace ve
