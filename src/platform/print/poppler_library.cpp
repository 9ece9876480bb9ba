/*
 * Opens the library at the first call of poppler_library and fills a table of function pointers
 * from it, which later calls share.
 */
#include "src/platform/print/poppler_library.hpp"

#include "src/platform/shared_library.hpp"

namespace ve::platform {
namespace {

const PopplerLibrary* load() {
  void* library = open_shared_library(poppler_library_name);
  if (!library) return nullptr;
  static PopplerLibrary p;
  // The first name that does not resolve ends the chain, and the partly filled table is never
  // handed out.
  const bool complete = resolve(library, "poppler_document_new_from_bytes", p.document_new_from_bytes) &&
                        resolve(library, "poppler_document_get_n_pages", p.document_get_n_pages) &&
                        resolve(library, "poppler_document_get_page", p.document_get_page) &&
                        resolve(library, "poppler_page_get_size", p.page_get_size) &&
                        resolve(library, "poppler_page_render_for_printing", p.page_render_for_printing);
  if (!complete) {
    close_shared_library(library);
    return nullptr;
  }
  return &p;
}

}  // namespace

const char* const poppler_library_name = VE_POPPLER_GLIB_SONAME;

const PopplerLibrary* poppler_library() {
  // A failed load is remembered too: later calls return null without trying again.
  static const PopplerLibrary* const library = load();
  return library;
}

}  // namespace ve::platform
