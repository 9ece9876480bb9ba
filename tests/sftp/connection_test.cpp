// The login procedure against servers that are not SSH servers at all.
#include "src/sftp/connection.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/support/files.hpp"

namespace ve::sftp {
namespace {

using ::testing::StartsWith;
using namespace std::chrono_literals;

// Accepts connections on 127.0.0.1 and answers each with `reply` (nothing when
// empty), then keeps it open until the test ends.
class RawPeer {
 public:
  // Throws when the listener cannot be set up, so a test that gets past this line has a peer that
  // already accepts connections.
  explicit RawPeer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroing the address leaves the port at 0, which lets the kernel pick a free one; getsockname
    // below reads it back for port().
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot listen");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      // Serves a single client. A negative result is what the destructor's shutdown produces when
      // no client ever came, and it ends the thread.
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      if (!reply_.empty()) (void)!::write(client, reply_.data(), reply_.size());
      while (!done_) std::this_thread::sleep_for(10ms);
      ::close(client);
    });
  }
  ~RawPeer() {
    // Set before the join, because the thread may be polling this flag every 10 ms; the shutdown
    // that follows wakes it if it is still in accept. Joining first would hang.
    done_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port() const { return port_; }

 private:
  std::string reply_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  // Atomic because the test's thread writes it while the peer's thread reads it.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class OpenSshSession : public ::testing::Test {
 protected:
  SessionOptions options(std::chrono::milliseconds timeout) const { return {tmp.path() / "known_hosts", timeout}; }
  testing::TempFolder tmp;
};

TEST_F(OpenSshSession, ASilentServerIsGivenUpAfterTheTimeOut) {
  RawPeer silent("");
  const auto start = std::chrono::steady_clock::now();
  auto session = open_ssh_session({"127.0.0.1", silent.port(), "u", "p"}, options(300ms));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().kind, SFTPError::Kind::Connection);
  EXPECT_THAT(std::get<std::string>(session.error().payload), StartsWith("[Session(-9)] "));
  // Far above the 300 ms asked for, so a slow machine passes while a call that ignores its limit
  // does not.
  EXPECT_LT(took, 5s);
}

TEST_F(OpenSshSession, AServerThatDoesNotSpeakSshFailsTheHandshake) {
  RawPeer web("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
  auto session = open_ssh_session({"127.0.0.1", web.port(), "u", "p"}, options(5s));
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().kind, SFTPError::Kind::Connection);
  EXPECT_THAT(std::get<std::string>(session.error().payload), StartsWith("[Session("));
  // The handshake fails before there is a host key to compare, so nothing may be recorded.
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "known_hosts"));
}

TEST_F(OpenSshSession, NamesThatDoNotResolveAreTcpErrors) {
  for (std::string host : {std::string("127.0.0.1:22"), std::string("127.0.0.1\0evil", 14)}) {
    SCOPED_TRACE(host);
    auto session = open_ssh_session({host, 22, "u", "p"}, options(5s));
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().kind, SFTPError::Kind::Tcp);
  }
}

}  // namespace
}  // namespace ve::sftp
