// What a caught exception says, for a log line or an error text.
#pragma once
#include <exception>
#include <string>

namespace ve::platform {

// Its what() for a std::exception, "unknown error" for anything else thrown.
std::string exception_text(const std::exception_ptr& error);

}  // namespace ve::platform
