// Signature texts as the courier may send them, made from a tiny image.
#pragma once
#include <string>

namespace ve::testing {

// A 2×2 RGB PNG.
inline const std::string kTinyPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEUlEQVR4nGP4z8DA8B+MgBgAHfAD/dPQfSYAAAAASUVORK5CYII=";

inline std::string png_data_url() { return "data:image/png;base64," + kTinyPngBase64; }

inline bool is_png(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

}  // namespace ve::testing
