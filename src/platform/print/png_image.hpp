// Re-encoding an image as PNG, the format guessed from its leading bytes
// (gdk-pixbuf's loaders: PNG, JPEG, BMP, GIF and the others installed).
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::platform {

struct ImageError {
  enum class Stage { Decode, Encode };
  Stage stage = Stage::Decode;
  std::string message;  // the decoder's or encoder's own text
};

// The PNG bytes of the decoded image.
std::expected<std::string, ImageError> reencode_as_png(std::string_view image_bytes);

}  // namespace ve::platform
