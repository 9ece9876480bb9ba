// A sheet's size, as printers load it and PDF pages give it.
#pragma once

namespace ve::platform {

struct PaperSize {
  double width = 0;   // points
  double height = 0;  // points

  bool operator==(const PaperSize&) const = default;
};

}  // namespace ve::platform
