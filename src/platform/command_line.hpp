// The process's own command line, for the few switches the shell reads.
#pragma once
#include <string>
#include <vector>

namespace ve::platform {

std::vector<std::string> command_line_arguments();  // without the program name
bool has_switch(std::string_view name);

}  // namespace ve::platform
