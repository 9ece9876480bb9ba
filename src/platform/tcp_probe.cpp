/*
 * Finds the first address of a host that accepts a TCP connection and returns it in numeric form.
 * The resolver's list is tried in order, one non-blocking connect at a time, and each connection
 * is closed at once. When none accepts, the error is that of the last address tried. The timeout
 * applies to each address, so three silent ones at 500 ms can take about 1500 ms.
 */
#include "src/platform/tcp_probe.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "src/platform/os_error.hpp"

namespace ve::platform {
namespace {

// 0 when the address accepts, else the errno of the attempt.
int try_connect(const addrinfo& address, std::chrono::milliseconds timeout) {
  int fd = socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  int error = 0;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    // The connect goes on in the background; poll reports the socket writable once it has
    // succeeded or failed.
    if (error == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int ready = poll(&p, 1, static_cast<int>(timeout.count()));
      socklen_t length = sizeof error;
      if (ready == 0) {
        error = ETIMEDOUT;
      } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
      }
    }
  }
  close(fd);
  return error;
}

std::string numeric(const addrinfo& address) {
  // Zero-filled, so a failed getnameinfo yields an empty string.
  char text[NI_MAXHOST] = {};
  getnameinfo(address.ai_addr, address.ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  return text;
}

}  // namespace

std::expected<std::string, std::string> find_accepting_address(std::string_view host, std::uint16_t port,
                                                               std::chrono::milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string name(host);
  // The resolver reads a C string: a NUL would cut the name short.
  if (name.find('\0') != std::string::npos) return std::unexpected(std::string(gai_strerror(EAI_NONAME)));
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(name.c_str(), service.c_str(), &hints, &found); rc != 0) {
    // EAI_SYSTEM means that the reason is in errno; other codes have their own text.
    if (rc == EAI_SYSTEM) return std::unexpected(os_error_text(errno));
    return std::unexpected(std::string(gai_strerror(rc)));
  }
  // Frees the whole list on every return below; a points into it.
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
  int last_error = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    last_error = try_connect(*a, timeout);
    if (last_error == 0) return numeric(*a);
  }
  if (!found) return std::unexpected(std::string("could not resolve to any address"));
  return std::unexpected(os_error_text(last_error));
}

}  // namespace ve::platform
