// Small real PDF documents for the printing tests, drawn with cairo.
#pragma once
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ve::testing {

// A document of 4 x 6 inch pages, each drawn by `draw` (given the page's number).
inline std::vector<std::uint8_t> label_document(int pages, const std::function<void(cairo_t*, int)>& draw) {
  std::vector<std::uint8_t> bytes;
  cairo_write_func_t append = [](void* out, const unsigned char* data, unsigned int length) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(out);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &bytes, 4 * 72, 6 * 72);
  cairo_t* cr = cairo_create(surface);
  for (int page = 1; page <= pages; ++page) {
    draw(cr, page);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);  // finishes the document
  return bytes;
}

// A shipping label, `pages` pages, each with its number as text.
inline std::vector<std::uint8_t> label_pdf(int pages = 1) {
  return label_document(pages, [](cairo_t* cr, int page) {
    cairo_move_to(cr, 36, 72);
    cairo_set_font_size(cr, 24);
    cairo_show_text(cr, ("label page " + std::to_string(page)).c_str());
  });
}

// A label inked from edge to edge, so where it lands on paper shows.
inline std::vector<std::uint8_t> inked_label_pdf() {
  return label_document(1, [](cairo_t* cr, int) { cairo_paint(cr); });
}

// A blank label but for a black square an inch wide, half an inch in from its
// top-left corner: where the square lands and how large shows how the label was scaled.
inline std::vector<std::uint8_t> marked_label_pdf() {
  return label_document(1, [](cairo_t* cr, int) {
    cairo_rectangle(cr, 36, 36, 72, 72);
    cairo_fill(cr);
  });
}

}  // namespace ve::testing
