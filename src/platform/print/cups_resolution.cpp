/*
 * Reads the first value of an IPP resolution attribute as whole dots per inch.
 */
#include "src/platform/print/cups_resolution.hpp"

#include <cmath>

namespace ve::platform {

std::optional<int> dots_per_inch(ipp_attribute_t* resolution) {
  if (!resolution || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return std::nullopt;
  int down = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  const int across = ippGetResolution(resolution, 0, &down, &units);
  if (across <= 0) return std::nullopt;
  // Rounded, not cut off: 118 dots per centimetre is 299.72 per inch and gives 300.
  if (units == IPP_RES_PER_CM) return static_cast<int>(std::lround(across * 2.54));
  return across;
}

}  // namespace ve::platform
