// Authenticated SSH sessions to the ScriptPro SFTP server: the login procedure and
// the session object the registry keeps.
#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "src/platform/net/tcp_connect.hpp"
#include "src/sftp/settings.hpp"
#include "src/sftp/sftp_error.hpp"
#include "src/sftp/ssh_error.hpp"

// libssh2's handles, declared as libssh2.h declares them (its names, hence the
// reserved spelling), so that only the files that make library calls compile against it.
// NOLINTBEGIN(bugprone-reserved-identifier)
typedef struct _LIBSSH2_SESSION LIBSSH2_SESSION;
typedef struct _LIBSSH2_SFTP LIBSSH2_SFTP;
typedef struct _LIBSSH2_SFTP_HANDLE LIBSSH2_SFTP_HANDLE;
// NOLINTEND(bugprone-reserved-identifier)

namespace ve::sftp {

struct SessionOptions {
  std::filesystem::path known_hosts;
  // Bounds the TCP connect, every blocking library call and the wait for a session
  // another command is using: a silent server must not hold a runtime thread for ever.
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
  // The connection error when the library cannot make a session at all.
  std::string create_failure = "Failed to create SSH session";
};

// The application's options: its known_hosts file, 60 s.
SessionOptions default_session_options();

// The library error of the session's last failed call; an SFTP status when that call
// failed on the SFTP layer of `sftp`.
SshError last_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp = nullptr);

// One SSH session and the TCP connection it owns. Freed without an SSH disconnect
// message when the last holder lets go; nothing outlives it.
class Session {
 public:
  Session(LIBSSH2_SESSION* raw, platform::Socket socket, std::chrono::milliseconds timeout);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Whether the server accepted the login, asked in a call of its own.
  std::expected<bool, SshError> authenticated();

  // Runs one library call, `fn(raw)` returning std::expected<T, SshError>, with the
  // session to itself: a session is not safe for two threads at once. After a call
  // that timed out the exchange it was in is lost, and later calls fail at once.
  template <class Fn>
  auto call(Fn&& fn) -> std::invoke_result_t<Fn, LIBSSH2_SESSION*> {
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!lock.try_lock_for(timeout_)) return std::unexpected(busy());
    if (broken_) return std::unexpected(*broken_);
    auto result = fn(raw_);
    if (!result && timed_out(result.error())) broken_ = result.error();
    return result;
  }

 private:
  static bool timed_out(const SshError& error);
  SshError busy() const;

  LIBSSH2_SESSION* raw_;
  platform::Socket socket_;
  std::chrono::milliseconds timeout_;
  std::timed_mutex mutex_;
  std::optional<SshError> broken_;
};

// TCP connect, SSH handshake, host-key check against the recorded key (recorded on
// first contact), password login. Every failure releases what was opened.
std::expected<std::shared_ptr<Session>, SFTPError> open_ssh_session(const SFTPConfig& config,
                                                                    const SessionOptions& options);

}  // namespace ve::sftp
