// Whether a URL lies inside a service's scope. Hosts are read with libcurl's URL
// parser, the same one that later sends the request, so the check and the
// request cannot disagree about where a URL leads.
#pragma once
#include <string_view>

#include "config/access_list.hpp"

namespace ve::platform {

// Patterns: "<scheme>:*" and "<scheme>://*" match every URL of that scheme;
// "<scheme>://*.<domain>" matches that scheme with a host one or more labels
// below the domain (host case ignored, any port, path or query). Any other
// pattern matches nothing.
bool url_matches(std::string_view pattern, std::string_view url);

// An allow pattern matches and no deny pattern does.
bool scope_permits(const config::Scope& scope, std::string_view url);

}  // namespace ve::platform
