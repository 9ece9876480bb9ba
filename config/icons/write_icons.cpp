// Build tool: writes the product icon as PNG files in the sizes a Linux desktop
// looks for, for the package: write-icons FOLDER SIZE... gives FOLDER/SIZE.png.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <string>

#include "config/product_icon.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    int size = std::stoi(argv[i]);
    auto pixels = ve::config::draw_product_icon(size);
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr, nullptr);
    std::string path = std::string(argv[1]) + "/" + std::to_string(size) + ".png";
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
      std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error->message);
      g_error_free(error);
      return 1;
    }
  }
  return 0;
}
