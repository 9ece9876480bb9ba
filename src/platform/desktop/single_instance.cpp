/*
 * Carries a second launch over a Unix socket to the process that holds the instance lock. The
 * winner of is_primary() starts the listener; a loser calls forward_to_running_instance() with the
 * same folder, since lock and socket paths both derive from it. The sender writes zero-terminated
 * strings, closes its writing half and waits for "ok" and the end of the stream. The listener
 * serves one connection at a time on its own thread, and runs the callback there too.
 */
#include "src/platform/desktop/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "src/platform/os_error.hpp"

namespace ve::platform {
namespace {

using Clock = std::chrono::steady_clock;
// Bounds how long a sender keeps trying to connect; kAckTimeoutMs bounds a single wait for data,
// at both ends of the connection.
constexpr auto kConnectPatience = std::chrono::seconds(2);
constexpr int kAckTimeoutMs = 2000;

std::filesystem::path socket_path(const std::filesystem::path& dir) { return dir / "instance.sock"; }

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& dir) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = socket_path(dir).string();
  // The terminating zero must fit as well. With Linux's 108-byte sun_path, a path of 107 bytes
  // passes and one of 108 is refused.
  if (path.size() >= sizeof(addr.sun_path)) return std::unexpected("socket path too long: " + path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // A signal may interrupt the call before anything is written; that is no failure, so the same
    // bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the peer closes its end, with a bound on time and size.
std::optional<std::string> read_to_end(int fd, size_t limit) {
  std::string data;
  char buf[4096];
  // A message of exactly `limit` bytes is still accepted, as the loop goes round once more to see
  // the end; one byte more gives nothing. The poll timeout starts afresh with each wait.
  while (data.size() <= limit) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, kAckTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.append(buf, static_cast<size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

InstanceLock::InstanceLock(std::filesystem::path dir) : dir_(std::move(dir)) {}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<bool, std::string> InstanceLock::is_primary() {
  // The answer is kept once the lock has been tried. An error before that leaves primary_ empty,
  // so a later call tries again.
  if (primary_) return *primary_;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return std::unexpected("cannot create " + dir_.string() + ": " + ec.message());
  ::chmod(dir_.c_str(), 0700);
  std::string path = (dir_ / "instance.lock").string();
  // The lock belongs to the open file, so fd_ stays open as long as this object. Without O_CLOEXEC
  // a started child program would inherit it and could hold the lock after this process ends.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return std::unexpected("cannot open " + path + ": " + os_error_text(errno));
  // LOCK_NB makes a second launch learn at once that it lost instead of waiting for the first to
  // exit. The kernel drops the lock when its holder dies, so a lock file left behind blocks
  // nobody.
  primary_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  return *primary_;
}

SecondLaunchListener::SecondLaunchListener(int fd, Callback cb) : fd_(fd), callback_(std::move(cb)) {
  // Started in the body, when the members that serve() reads are all initialised.
  thread_ = std::thread([this] { serve(); });
}

SecondLaunchListener::~SecondLaunchListener() {
  // The order matters: the flag is set, shutdown wakes a blocked accept4, and the descriptor is
  // closed only after the join, so the thread never uses a number the system has given to another
  // file. A callback in progress is waited for, so it must not destroy the listener itself.
  stopping_ = true;
  ::shutdown(fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
}

std::expected<std::unique_ptr<SecondLaunchListener>, std::string> SecondLaunchListener::start(
    const std::filesystem::path& dir, Callback on_launch) {
  auto addr = socket_address(dir);
  if (!addr) return std::unexpected(addr.error());
  // Only the lock holder gets here, so a socket file left by a crashed run is stale.
  ::unlink(addr->sun_path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected("cannot create socket: " + os_error_text(errno));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof *addr) != 0 || ::listen(fd, 8) != 0) {
    // Saved first because close() may overwrite errno.
    int err = errno;
    ::close(fd);
    return std::unexpected("cannot listen on " + socket_path(dir).string() + ": " + os_error_text(err));
  }
  ::chmod(addr->sun_path, 0600);
  return std::unique_ptr<SecondLaunchListener>(new SecondLaunchListener(fd, std::move(on_launch)));
}

void SecondLaunchListener::serve() {
  while (!stopping_) {
    int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      // These concern one call or one connection, so listening goes on. Other errors, including
      // the one that follows the destructor's shutdown, end the thread.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // Launches of other users are not ours to answer.
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies these credentials, so the sender cannot choose them. When they cannot be
    // read, the launch is dropped unanswered, like one from another user.
    bool same_user = ::getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
    std::optional<std::string> message = same_user ? read_to_end(conn, 1 << 20) : std::nullopt;
    if (message) {
      SecondLaunch launch;
      size_t start = 0;
      bool first = true;
      // The first string is the working folder, the rest are arguments. "/home/u\0a\0b\0" is 12
      // bytes: strings end at 7, 9 and 11, then start is 12, no zero follows and the loop stops.
      // An empty argument survives as two adjacent zeros; a tail without a zero is ignored.
      while (start <= message->size()) {
        size_t end = message->find('\0', start);
        if (end == std::string::npos) break;
        std::string part = message->substr(start, end - start);
        if (first)
          launch.working_folder = std::move(part);
        else
          launch.args.push_back(std::move(part));
        first = false;
        start = end + 1;
      }
      write_all(conn, "ok");
      // The sender reads until the connection closes, which happens after this returns. The
      // callback must therefore finish within kAckTimeoutMs, or the sender reports that it got no
      // answer.
      callback_(std::move(launch));
    }
    ::close(conn);
  }
}

std::expected<void, std::string> forward_to_running_instance(const std::filesystem::path& dir,
                                                             const SecondLaunch& launch) {
  auto addr = socket_address(dir);
  if (!addr) return std::unexpected(addr.error());
  std::string message = launch.working_folder + '\0';
  for (const auto& a : launch.args) message += a + '\0';

  // The running instance may hold the lock a moment before it listens.
  auto deadline = Clock::now() + kConnectPatience;
  int last_error = 0;
  while (true) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected("cannot create socket: " + os_error_text(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof *addr) == 0) {
      // Closing the writing half marks the end of the message, for which the listener's
      // read_to_end() waits; the reading half stays open for the answer.
      bool sent = write_all(fd, message) && ::shutdown(fd, SHUT_WR) == 0;
      auto ack = sent ? read_to_end(fd, 16) : std::nullopt;
      ::close(fd);
      if (ack && *ack == "ok") return {};
      // Retries cover connecting alone. Once connected, the launch may already have been
      // delivered, and sending it again could run it twice.
      return std::unexpected(std::string("the running instance did not answer"));
    }
    last_error = errno;
    ::close(fd);
    // Checked after an attempt, so at least one connect is made however late it is.
    if (Clock::now() >= deadline) break;
    ::usleep(20'000);
  }
  return std::unexpected("cannot reach the running instance at " + socket_path(dir).string() + ": " +
                         os_error_text(last_error));
}

}  // namespace ve::platform
