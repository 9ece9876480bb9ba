/*
 * Resolves a host and tries its addresses one after another until a connection comes about. Each
 * socket is switched to non-blocking for the connect, waited on with poll and switched back; an
 * owning wrapper closes those that fail. The time limit covers each connect, not the name
 * resolution before it.
 */
#include "src/platform/net/tcp_connect.hpp"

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

using Clock = std::chrono::steady_clock;

// 0 once connected, else the errno of the failure.
int connect_within(int fd, const addrinfo& address, std::chrono::milliseconds timeout) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) < 0) {
    if (errno != EINPROGRESS) return errno;
    // Fixed before the loop, so a signal that interrupts poll does not lengthen the wait.
    const auto deadline = Clock::now() + timeout;
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The rest is cut to whole milliseconds, so less than 1 ms counts as run out; a negative
      // value would make poll wait for ever.
      if (left.count() <= 0) return ETIMEDOUT;
      int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready > 0) break;
      if (ready == 0) return ETIMEDOUT;
      if (errno != EINTR) return errno;
    }
    // A socket turns writable when the connect fails as well; SO_ERROR tells which of the two
    // happened.
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
    if (err != 0) return err;
  }
  // Clients such as the SSH library work the socket in blocking mode.
  if (fcntl(fd, F_SETFL, flags) < 0) return errno;
  return 0;
}

// Empty when the conversion fails, as the buffer starts zeroed.
std::string numeric(const addrinfo& address) {
  char text[NI_MAXHOST] = {};
  getnameinfo(address.ai_addr, address.ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  return text;
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

// With -1 left behind, the destructor and a later assignment close nothing; the caller owns the
// descriptor now.
int Socket::release() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::expected<TcpConnection, std::string> tcp_connect(std::string_view host, std::uint16_t port,
                                                      std::chrono::milliseconds timeout) {
  const std::string name(host);
  // The resolver reads a C string: a NUL would cut the name short and look up another.
  if (name.find('\0') != std::string::npos) return std::unexpected(std::string(gai_strerror(EAI_NONAME)));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found); rc != 0)
    return std::unexpected(rc == EAI_SYSTEM ? os_error_text(errno) : std::string(gai_strerror(rc)));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
  if (!found) return std::unexpected(std::string("could not resolve to any address"));

  int last_error = 0;
  // The error of the last address tried is the one reported. With three silent addresses and a
  // timeout of 5 s, the loop takes about 15 s.
  for (const addrinfo* a = found; a; a = a->ai_next) {
    Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (socket.fd() < 0) {
      last_error = errno;
      continue;
    }
    last_error = connect_within(socket.fd(), *a, timeout);
    if (last_error == 0) return TcpConnection{std::move(socket), numeric(*a)};
  }
  return std::unexpected(os_error_text(last_error));
}

}  // namespace ve::platform
