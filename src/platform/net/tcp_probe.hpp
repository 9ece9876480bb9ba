// Finds which address of a host accepts TCP connections on a port, for clients that
// open their own sockets: the host is resolved by the system resolver and its addresses
// are tried in the order given until one accepts; the test connection is closed again.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ve::platform {

// The accepting address in numeric form ("127.0.0.1", "::1"), or the failure as the
// system words it: "Connection refused (os error 111)", "could not resolve to any
// address", the resolver's message for a name it does not know. An attempt that gets
// no answer within `timeout` counts as timed out.
std::expected<std::string, std::string> find_accepting_address(std::string_view host, std::uint16_t port,
                                                               std::chrono::milliseconds timeout);

}  // namespace ve::platform
