#include "src/platform/print/cups_paper.hpp"

namespace ve::platform {
namespace {

// IPP gives lengths in hundredths of a millimetre. Multiplied first, so that a
// length of whole points comes out whole.
double points(int hundredths_of_mm) { return hundredths_of_mm * 72.0 / 2540.0; }

std::optional<PaperSize> paper_of(int width, int length) {
  if (width <= 0 || length <= 0) return std::nullopt;
  return PaperSize{points(width), points(length)};
}

}  // namespace

// A PWG name carries its own size ("custom_28.58x88.9mm_28.58x88.9mm"); older
// names are looked up. cupsGetDestMediaByName is no help here: it matches among
// the queue's listed sizes and answered another of them for a DYMO's default.
std::optional<PaperSize> named_paper(const char* name) {
  if (!name) return std::nullopt;
  pwg_media_t* media = pwgMediaForPWG(name);
  if (!media) media = pwgMediaForLegacy(name);
  if (!media) media = pwgMediaForPPD(name);
  if (!media) return std::nullopt;
  return paper_of(media->width, media->length);
}

std::optional<PaperSize> default_paper(ipp_attribute_t* media_default, ipp_attribute_t* media_col_default) {
  if (auto named = named_paper(ippGetString(media_default, 0, nullptr))) return named;
  return media_col_size(media_col_default);
}

std::optional<PaperSize> media_col_size(ipp_attribute_t* media_col) {
  ipp_attribute_t* size = ippFindAttribute(ippGetCollection(media_col, 0), "media-size", IPP_TAG_BEGIN_COLLECTION);
  ipp_t* dimensions = ippGetCollection(size, 0);
  ipp_attribute_t* x = ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* y = ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER);
  if (!x || !y) return std::nullopt;
  return paper_of(ippGetInteger(x, 0), ippGetInteger(y, 0));
}

std::optional<double> media_col_left_margin(ipp_attribute_t* media_col) {
  ipp_attribute_t* margin = ippFindAttribute(ippGetCollection(media_col, 0), "media-left-margin", IPP_TAG_INTEGER);
  if (!margin) return std::nullopt;
  return points(ippGetInteger(margin, 0));
}

}  // namespace ve::platform
