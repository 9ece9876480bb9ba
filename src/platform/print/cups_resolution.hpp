// The resolution a CUPS queue prints at when a job asks for none: its
// printer-resolution-default, which cupsd takes from a PPD's DefaultResolution.
#pragma once
#include <cups/cups.h>

#include <optional>

namespace ve::platform {

// Dots per inch across the page of a resolution attribute; none for anything else.
std::optional<int> dots_per_inch(ipp_attribute_t* resolution);

}  // namespace ve::platform
