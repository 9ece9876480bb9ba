// poppler-glib, the PDF reader: loaded with the first PDF the program reads, so a
// start that prints nothing does not load it and the dozen libraries it brings.
#pragma once
#include <poppler.h>

namespace ve::platform {

// The reader's entry points the program calls, typed as poppler's headers declare them.
struct PopplerLibrary {
  decltype(&::poppler_document_new_from_bytes) document_new_from_bytes;
  decltype(&::poppler_document_get_n_pages) document_get_n_pages;
  decltype(&::poppler_document_get_page) document_get_page;
  decltype(&::poppler_page_get_size) page_get_size;
  decltype(&::poppler_page_render_for_printing) page_render_for_printing;
};

// The library's file name, for the error when it is missing.
extern const char* const poppler_library_name;

// Loaded once per process and never unloaded; null when it cannot be loaded.
const PopplerLibrary* poppler_library();

}  // namespace ve::platform
