// The TCP connection under an SSH session, opened by the program itself.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "src/sftp/sftp_error.hpp"

namespace ve::sftp {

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

// Resolves `host` (an address literal is taken as is, an IPv6 one without brackets)
// and tries its addresses in order, each for at most `timeout`. The error carries
// the system's text of the last failure, e.g. "Connection refused (os error 111)".
std::expected<Socket, TCPError> tcp_connect(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds timeout);

}  // namespace ve::sftp
