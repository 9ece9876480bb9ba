// The page's event service ("event"). The page keeps its own listeners and the
// shell delivers events to it directly, so listening needs no record here;
// emitting sends the event to every page.
#pragma once
#include <memory>
#include <string_view>

#include "src/platform/shell.hpp"

namespace ve::platform {

// Letters, digits, '-', '/', ':' and '_', at least one.
bool is_event_name(std::string_view name);

std::unique_ptr<PageService> make_event_service();

}  // namespace ve::platform
