// The operating system's text for an error it reports with a code, in the one form
// every connector and file error uses: "Connection refused (os error 111)".
#pragma once
#include <string>

namespace ve::platform {

std::string os_error_text(int code);

}  // namespace ve::platform
