// The shell's version is the WebKitGTK library's the program runs on.
#include <webkit2/webkit2.h>

#include "src/platform/page_services/app_service.hpp"

namespace ve::platform {

std::string shell_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace ve::platform
