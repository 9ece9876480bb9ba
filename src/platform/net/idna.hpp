// International domain names in the ASCII form that DNS and TLS see.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ve::platform {

// UTS #46 processing (non-transitional) of a UTF-8 domain, then IDNA2008 checks:
// "BÜcher.de" becomes "xn--bcher-kva.de". Nothing when the name is not valid.
std::optional<std::string> domain_to_ascii(std::string_view utf8_domain);

}  // namespace ve::platform
