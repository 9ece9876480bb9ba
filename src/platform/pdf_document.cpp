/*
 * Has poppler open the bytes, without a password, and counts the pages.
 */
#include "src/platform/pdf_document.hpp"

#include <poppler.h>

namespace ve::platform {

std::expected<void, std::string> check_pdf_document(std::string_view bytes) {
  // Borrows the bytes without a copy; they must stay valid until the document is released below.
  GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (!document) {
    // Copied before the error that owns the text is freed.
    std::string reason = error ? error->message : "the document cannot be read";
    g_clear_error(&error);
    return std::unexpected(reason);
  }
  const int pages = poppler_document_get_n_pages(document);
  g_object_unref(document);
  if (pages < 1) return std::unexpected(std::string("the document has no pages"));
  return {};
}

}  // namespace ve::platform
