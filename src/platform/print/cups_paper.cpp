#include "src/platform/print/cups_paper.hpp"

namespace ve::platform {
namespace {

// IPP gives lengths in hundredths of a millimetre.
std::optional<PaperSize> paper_of(int width, int length) {
  if (width <= 0 || length <= 0) return std::nullopt;
  constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
  return PaperSize{width * kPointsPerHundredthMm, length * kPointsPerHundredthMm};
}

// A PWG name carries its own size ("custom_28.58x88.9mm_28.58x88.9mm"); older
// names are looked up. cupsGetDestMediaByName is no help here: it matches among
// the queue's listed sizes and answered another of them for a DYMO's default.
std::optional<PaperSize> named_default(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  const char* name = ippGetString(cupsFindDestDefault(http, dest, info, "media"), 0, nullptr);
  if (!name) return std::nullopt;
  pwg_media_t* media = pwgMediaForPWG(name);
  if (!media) media = pwgMediaForLegacy(name);
  if (!media) media = pwgMediaForPPD(name);
  if (!media) return std::nullopt;
  return paper_of(media->width, media->length);
}

}  // namespace

std::optional<PaperSize> default_paper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  if (auto named = named_default(http, dest, info)) return named;
  return media_col_size(cupsFindDestDefault(http, dest, info, "media-col"));
}

std::optional<PaperSize> media_col_size(ipp_attribute_t* media_col) {
  ipp_attribute_t* size = ippFindAttribute(ippGetCollection(media_col, 0), "media-size", IPP_TAG_BEGIN_COLLECTION);
  ipp_t* dimensions = ippGetCollection(size, 0);
  ipp_attribute_t* x = ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* y = ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER);
  if (!x || !y) return std::nullopt;
  return paper_of(ippGetInteger(x, 0), ippGetInteger(y, 0));
}

}  // namespace ve::platform
