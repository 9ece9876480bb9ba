// Every call of the page arrives here and is answered exactly once.
#pragma once
#include <memory>
#include <string>

#include "src/platform/shell.hpp"

namespace ve::lib {

void route_page_call(platform::App& app, std::string name, std::string args_json,
                     std::unique_ptr<platform::Reply> reply);

}  // namespace ve::lib
