// The product icon drawn at any size, for the window, the tray and the package.
#pragma once
#include <vector>

namespace ve::config {

// RGBA rows from the top: a red field bearing a white mark.
std::vector<unsigned char> draw_product_icon(int size);

}  // namespace ve::config
