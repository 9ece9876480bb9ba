// The paper a CUPS queue has loaded when a job asks for none: its default media,
// as a name the queue's own list of sizes resolves, or as a size alone.
#pragma once
#include <cups/cups.h>

#include <optional>

#include "src/platform/print/pdf_document.hpp"

namespace ve::platform {

// media-default resolved among the queue's sizes, else the size in
// media-col-default; none when the queue names neither or neither resolves.
std::optional<PaperSize> default_paper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info);

// The media-size of a media-col collection.
std::optional<PaperSize> media_col_size(ipp_attribute_t* media_col);

}  // namespace ve::platform
