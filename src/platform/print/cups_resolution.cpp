#include "src/platform/print/cups_resolution.hpp"

#include <cmath>
#include <string_view>

namespace ve::platform {

std::optional<int> dots_per_inch(ipp_attribute_t* resolution) {
  if (!resolution || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return std::nullopt;
  int down = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  const int across = ippGetResolution(resolution, 0, &down, &units);
  if (across <= 0) return std::nullopt;
  if (units == IPP_RES_PER_CM) return static_cast<int>(std::lround(across * 2.54));
  return across;
}

std::map<std::string, int> default_resolutions(http_t* http) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char* const wanted[] = {"printer-name", "printer-resolution-default"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  std::map<std::string, int> resolutions;
  // The answer lists each printer's attributes as a group; a separator ends each.
  const char* name = nullptr;
  std::optional<int> dpi;
  auto end_of_printer = [&] {
    if (name && dpi) resolutions[name] = *dpi;
    name = nullptr;
    dpi.reset();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* attribute = ippGetName(a);
    if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !attribute) {
      end_of_printer();
    } else if (std::string_view(attribute) == "printer-name") {
      name = ippGetString(a, 0, nullptr);
    } else if (std::string_view(attribute) == "printer-resolution-default") {
      dpi = dots_per_inch(a);
    }
  }
  end_of_printer();
  ippDelete(response);
  return resolutions;
}

}  // namespace ve::platform
