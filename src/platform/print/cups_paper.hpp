// The paper a CUPS queue has loaded when a job asks for none: its default media,
// as a name the queue's own list of sizes resolves, or as a size alone.
#pragma once
#include <cups/cups.h>

#include <optional>

#include "src/platform/print/paper_size.hpp"

namespace ve::platform {

// The media-size of a media-col collection.
std::optional<PaperSize> media_col_size(ipp_attribute_t* media_col);

// The media-left-margin of a media-col collection, in points.
std::optional<double> media_col_left_margin(ipp_attribute_t* media_col);

// The size a media name stands for: a PWG name, a legacy one or a PPD's; none for
// no name or one that names no size.
std::optional<PaperSize> named_paper(const char* name);

// The default paper of a queue's media-default and media-col-default attributes:
// the size media-default names, else the size in media-col-default; none when the
// queue names neither or neither resolves.
std::optional<PaperSize> default_paper(ipp_attribute_t* media_default, ipp_attribute_t* media_col_default);

}  // namespace ve::platform
