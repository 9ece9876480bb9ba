// TCP connections opened by the program itself, for clients that work their own
// sockets: the host is resolved by the system resolver and its addresses are tried
// in the order given until one accepts.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ve::platform {

// A connected socket that closes itself; release() hands it on.
class Socket {
 public:
  explicit Socket(int fd = -1) noexcept : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  ~Socket();
  int fd() const noexcept { return fd_; }
  int release() noexcept;

 private:
  int fd_;
};

struct TcpConnection {
  Socket socket;        // in blocking mode
  std::string address;  // the accepting address in numeric form: "127.0.0.1", "::1"
};

// Each address gets at most `timeout`. The failure as the system words it:
// "Connection refused (os error 111)", "could not resolve to any address", the
// resolver's message for a name it does not know (an address literal is taken as
// is, an IPv6 one without brackets).
std::expected<TcpConnection, std::string> tcp_connect(std::string_view host, std::uint16_t port,
                                                      std::chrono::milliseconds timeout);

}  // namespace ve::platform
