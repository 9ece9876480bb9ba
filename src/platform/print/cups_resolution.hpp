// The resolution a CUPS queue prints at when a job asks for none: its
// printer-resolution-default, which cupsd takes from a PPD's DefaultResolution.
#pragma once
#include <cups/cups.h>

#include <map>
#include <optional>
#include <string>

namespace ve::platform {

// Dots per inch across the page of a resolution attribute; none for anything else.
std::optional<int> dots_per_inch(ipp_attribute_t* resolution);

// The default resolution of every queue of the server that names one, by queue
// name, asked for all queues in one request; none when the server cannot be asked.
std::map<std::string, int> default_resolutions(http_t* http);

}  // namespace ve::platform
