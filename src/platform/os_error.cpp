/*
 * Joins strerror's text, which can follow the locale, with the bare code.
 */
#include "src/platform/os_error.hpp"

#include <cstring>

namespace ve::platform {

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace ve::platform
