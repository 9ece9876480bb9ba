/*
 * Opens a TCP connection with a bounded wait. The host is resolved to a list of addresses, and
 * each in turn gets a fresh Socket and a timed connect until one succeeds. The winner is handed
 * back in its original blocking mode; otherwise the errno of the last attempt becomes the error
 * text. A Socket owns its descriptor, so a failed attempt is closed before the next address is
 * tried.
 */
#include "src/sftp/tcp_connect.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "src/platform/os_error.hpp"

namespace ve::sftp {
namespace {

using Clock = std::chrono::steady_clock;

// 0 once connected, else the errno of the failure.
int connect_within(int fd, const addrinfo& address, std::chrono::milliseconds timeout) {
  const int flags = fcntl(fd, F_GETFL);
  // Non-blocking mode lets connect return at once with EINPROGRESS, so poll can limit the wait.
  // The old flags are kept to be put back on success.
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) < 0) {
    if (errno != EINPROGRESS) return errno;
    // The deadline is fixed once so that interrupted polls share one budget: with 5000 ms and a
    // signal after 2000, the next poll waits at most 3000.
    const auto deadline = Clock::now() + timeout;
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // A negative timeout would make poll wait without limit, so an expired deadline must end
      // here.
      if (left.count() <= 0) return ETIMEDOUT;
      int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready > 0) break;
      if (ready == 0) return ETIMEDOUT;
      if (errno != EINTR) return errno;
    }
    // The socket also becomes ready when the connect has failed; SO_ERROR tells the two apart.
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
    if (err != 0) return err;
  }
  // The SSH library works the socket in blocking mode.
  if (fcntl(fd, F_SETFL, flags) < 0) return errno;
  return 0;
}

TCPError failure(std::string text) { return TCPError{TCPError::Kind::Connection, std::move(text)}; }

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its dead number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

int Socket::release() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::expected<Socket, TCPError> tcp_connect(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds timeout) {
  // The resolver would stop at a NUL and look up some other name.
  if (host.find('\0') != std::string::npos) return std::unexpected(failure(gai_strerror(EAI_NONAME)));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // For EAI_SYSTEM the real cause is in errno, not in the resolver's code.
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    return std::unexpected(failure(rc == EAI_SYSTEM ? platform::os_error_text(errno) : gai_strerror(rc)));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);

  int last_error = EADDRNOTAVAIL;
  for (const addrinfo* a = addresses.get(); a; a = a->ai_next) {
    Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (socket.fd() < 0) {
      last_error = errno;
      // An address family the system lacks fails here, and a later address may still work.
      continue;
    }
    last_error = connect_within(socket.fd(), *a, timeout);
    if (last_error == 0) return socket;
  }
  return std::unexpected(failure(platform::os_error_text(last_error)));
}

}  // namespace ve::sftp
