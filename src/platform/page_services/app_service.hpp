// The page's application-information service ("app"), answered from the
// built-in configuration.
#pragma once
#include <memory>
#include <string>

#include "src/platform/shell.hpp"

namespace ve::platform {

// The version of the web engine that shows the page, "MAJOR.MINOR.MICRO".
std::string shell_version();

std::unique_ptr<PageService> make_app_service();

}  // namespace ve::platform
