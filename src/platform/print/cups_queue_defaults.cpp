/*
 * Asks the server for its printers in one IPP request and turns the flat attribute list of the
 * answer into one map entry per queue. The loop remembers the attributes of the printer it is in;
 * end_of_printer converts them and clears them for the next.
 */
#include "src/platform/print/cups_queue_defaults.hpp"

#include <string_view>

#include "src/platform/print/cups_paper.hpp"
#include "src/platform/print/cups_resolution.hpp"

namespace ve::platform {

std::map<std::string, PrinterDefaults> queue_defaults(http_t* http) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char* const wanted[] = {"printer-name", "printer-resolution-default", "media-default",
                                       "media-col-default"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  std::map<std::string, PrinterDefaults> defaults;
  // The answer lists each printer's attributes as a group; a separator ends each.
  const char* name = nullptr;
  ipp_attribute_t* resolution = nullptr;
  ipp_attribute_t* media = nullptr;
  ipp_attribute_t* media_col = nullptr;
  // Without a printer-name nothing is stored, so calls for the attributes ahead of the first
  // printer add no entry.
  auto end_of_printer = [&] {
    if (name)
      defaults[name] = {dots_per_inch(resolution), default_paper(media, media_col), media_col_left_margin(media_col)};
    name = nullptr;
    resolution = media = media_col = nullptr;
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* attribute = ippGetName(a);
    if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !attribute) {
      end_of_printer();
      continue;
    }
    const std::string_view which(attribute);
    if (which == "printer-name") name = ippGetString(a, 0, nullptr);
    if (which == "printer-resolution-default") resolution = a;
    if (which == "media-default") media = a;
    if (which == "media-col-default") media_col = a;
  }
  // The last printer may have no separator after it.
  end_of_printer();
  // The remembered name and attributes point into the response, so it is freed only after the last
  // entry is made.
  ippDelete(response);
  return defaults;
}

}  // namespace ve::platform
