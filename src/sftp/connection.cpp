/*
 * Opens a password login over SSH with libssh2 and returns it as a shared Session that owns both
 * the libssh2 handle and the TCP socket. The order in open_ssh_session matters: connect,
 * handshake, host key check, and only then the password. Errors are taken from libssh2 while the
 * session still exists, because last_error reads them out of it.
 */
#include "src/sftp/connection.hpp"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <mutex>

#include "src/sftp/known_hosts.hpp"

namespace ve::sftp {
namespace {

// libssh2_init is not thread-safe, so concurrent first callers wait in call_once. The result is
// kept: a failed initialisation is not tried again.
bool library_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = libssh2_init(0) == 0; });
  return ready;
}

SFTPError failed(const SshError& error) { return SFTPError::connection(error.text()); }

}  // namespace

SessionOptions default_session_options() { return SessionOptions{default_known_hosts_file()}; }

SshError last_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) {
  char* message = nullptr;
  int length = 0;
  // The final 0 asks for no copy: message points to memory libssh2 owns, so it is copied below and
  // must not be freed here.
  int code = libssh2_session_last_error(session, &message, &length, 0);
  // This code only says that the server answered with an SFTP status; the status itself is kept in
  // the SFTP handle.
  if (code == LIBSSH2_ERROR_SFTP_PROTOCOL && sftp) return SshError::sftp_status(libssh2_sftp_last_error(sftp));
  return SshError::session(code, message ? std::string(message, static_cast<std::size_t>(length)) : std::string());
}

Session::Session(LIBSSH2_SESSION* raw, platform::Socket socket, std::chrono::milliseconds timeout)
    : raw_(raw), socket_(std::move(socket)), timeout_(timeout) {}

// The body runs before socket_ is destroyed, so the descriptor outlives the libssh2 session that
// uses it.
Session::~Session() { libssh2_session_free(raw_); }

std::expected<bool, SshError> Session::authenticated() {
  return call(
      [](LIBSSH2_SESSION* raw) -> std::expected<bool, SshError> { return libssh2_userauth_authenticated(raw) != 0; });
}

bool Session::timed_out(const SshError& error) {
  return error.layer == SshError::Layer::Session && error.code == LIBSSH2_ERROR_TIMEOUT;
}

// Built from constants without asking libssh2, as another call may be using the session. It
// carries the time-out code, so timed_out covers it too.
SshError Session::busy() const {
  return SshError::session(LIBSSH2_ERROR_TIMEOUT, "Timed out waiting for another call on this session");
}

std::expected<std::shared_ptr<Session>, SFTPError> open_ssh_session(const SFTPConfig& config,
                                                                    const SessionOptions& options) {
  auto connection = platform::tcp_connect(config.serverHost, config.port, options.timeout);
  if (!connection) return std::unexpected(SFTPError::tcp({TCPError::Kind::Connection, std::move(connection.error())}));

  LIBSSH2_SESSION* raw = library_ready() ? libssh2_session_init() : nullptr;
  if (!raw) return std::unexpected(SFTPError::connection(options.create_failure));
  // Read before the socket is moved into the Session.
  const int fd = connection->socket.fd();
  // From here the Session owns raw, so the early returns below free it.
  auto session = std::make_shared<Session>(raw, std::move(connection->socket), options.timeout);
  libssh2_session_set_blocking(raw, 1);
  // Milliseconds, applied to each blocking call, so opening as a whole may take longer than one
  // time-out.
  libssh2_session_set_timeout(raw, static_cast<long>(options.timeout.count()));

  if (libssh2_session_handshake(raw, fd) != 0) return std::unexpected(failed(last_error(raw)));

  std::size_t key_length = 0;
  int key_type = 0;
  const char* key = libssh2_session_hostkey(raw, &key_length, &key_type);
  if (!key) return std::unexpected(failed(last_error(raw)));
  auto known = check_host_key(options.known_hosts, config.serverHost, config.port, std::string_view(key, key_length));
  if (!known) return std::unexpected(SFTPError::connection(std::move(known.error())));

  const auto& user = config.username;
  const auto& password = config.password;
  // The login call takes lengths and would pass a zero byte on, so such text is refused before any
  // login is sent.
  if (user.find('\0') != std::string::npos || password.find('\0') != std::string::npos)
    return std::unexpected(failed(nul_in_text()));
  if (libssh2_userauth_password_ex(raw, user.data(), static_cast<unsigned>(user.size()), password.data(),
                                   static_cast<unsigned>(password.size()), nullptr) != 0)
    return std::unexpected(failed(last_error(raw)));
  return session;
}

}  // namespace ve::sftp
