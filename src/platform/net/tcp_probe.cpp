/*
 * Makes a full connection, moves out the address text and lets the socket close as the local
 * result goes out of scope.
 */
#include "src/platform/net/tcp_probe.hpp"

#include "src/platform/net/tcp_connect.hpp"

namespace ve::platform {

std::expected<std::string, std::string> find_accepting_address(std::string_view host, std::uint16_t port,
                                                               std::chrono::milliseconds timeout) {
  auto connection = tcp_connect(host, port, timeout);
  if (!connection) return std::unexpected(std::move(connection.error()));
  return std::move(connection->address);
}

}  // namespace ve::platform
