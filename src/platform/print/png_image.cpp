/*
 * Decodes image bytes with a gdk-pixbuf loader and saves the picture as PNG in memory. A failure
 * up to getting the pixbuf is reported as Decode, a later one as Encode.
 */
#include "src/platform/print/png_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace ve::platform {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Takes over the error: its text is copied before it is freed, and the fallback serves when none
// was set.
std::string take_message(GError* error, std::string_view fallback) {
  if (!error) return std::string(fallback);
  std::string message = error->message;
  g_error_free(error);
  return message;
}

}  // namespace

std::expected<std::string, ImageError> reencode_as_png(std::string_view image_bytes) {
  std::unique_ptr<GdkPixbufLoader, Unref> loader(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(image_bytes.data()),
                                               image_bytes.size(), &error);
  // The loader must be closed even after a failed write; its second error is not wanted then.
  GError* close_error = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &close_error : nullptr);
  if (!written) return std::unexpected(ImageError{ImageError::Stage::Decode, take_message(error, "cannot decode")});
  if (!closed)
    return std::unexpected(ImageError{ImageError::Stage::Decode, take_message(close_error, "cannot decode")});
  // The loader has to outlive the save below, which still reads this pixbuf.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (!pixbuf) return std::unexpected(ImageError{ImageError::Stage::Decode, "no image in the data"});

  gchar* buffer = nullptr;
  gsize size = 0;
  // The error variable can be used again here because a failed write has already returned, leaving
  // it null.
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr))
    return std::unexpected(ImageError{ImageError::Stage::Encode, take_message(error, "cannot encode")});
  // Copied by length, since PNG data contains zero bytes.
  std::string png(buffer, size);
  g_free(buffer);
  return png;
}

}  // namespace ve::platform
