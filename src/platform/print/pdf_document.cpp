#include "src/platform/print/pdf_document.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "src/platform/print/poppler_library.hpp"

namespace ve::platform {
namespace {

struct UnrefDocument {
  void operator()(PopplerDocument* d) const { g_object_unref(d); }
};
using Document = std::unique_ptr<PopplerDocument, UnrefDocument>;

// poppler and cairo share font caches between documents: one drawing at a time.
std::mutex& render_lock() {
  static std::mutex lock;
  return lock;
}

std::expected<Document, std::string> open_document(std::string_view bytes) {
  const PopplerLibrary* poppler = poppler_library();
  if (!poppler) return std::unexpected(std::string("the PDF reader (") + poppler_library_name + ") is not installed");
  GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
  GError* error = nullptr;
  Document document(poppler->document_new_from_bytes(data, nullptr, &error));
  g_bytes_unref(data);
  if (!document) {
    std::string reason = error ? error->message : "the document cannot be read";
    g_clear_error(&error);
    return std::unexpected(reason);
  }
  if (poppler->document_get_n_pages(document.get()) < 1)
    return std::unexpected(std::string("the document has no pages"));
  return document;
}

cairo_status_t append(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::expected<void, std::string> check_pdf_document(std::string_view bytes) {
  auto document = open_document(bytes);
  if (!document) return std::unexpected(document.error());
  return {};
}

double page_scale(PaperSize page, PaperSize paper) {
  const double across = paper.width / page.width;
  const double down = paper.height / page.height;
  if (std::isnan(across)) return std::isnan(down) ? 0 : down;
  if (std::isnan(down)) return across;
  return std::min(across, down);
}

std::expected<std::string, std::string> draw_onto_paper(std::string_view bytes, PaperSize paper) {
  std::lock_guard hold(render_lock());
  auto document = open_document(bytes);
  if (!document) return std::unexpected(document.error());
  const PopplerLibrary& poppler = *poppler_library();  // loaded, since the document opened

  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, paper.width, paper.height);
  cairo_t* cr = cairo_create(surface);
  const int pages = poppler.document_get_n_pages(document->get());
  for (int i = 0; i < pages; ++i) {
    PopplerPage* page = poppler.document_get_page(document->get(), i);
    if (!page) continue;
    PaperSize size;
    poppler.page_get_size(page, &size.width, &size.height);
    const double scale = page_scale(size, paper);
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    poppler.page_render_for_printing(page, cr);
    cairo_restore(cr);
    cairo_show_page(cr);
    g_object_unref(page);
  }
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
    return std::unexpected(std::string("the pages cannot be drawn: ") +
                           cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished));
  return out;
}

}  // namespace ve::platform
