/*
 * Wraps libssh2's SFTP calls so that each one runs inside Session::call, alone on its session. The
 * error is read with last_error in that same call, before another thread's request can replace it.
 * A channel is opened first, and create then hands out a RemoteFile that shares the session but
 * only borrows the channel's raw pointer.
 */
#include "src/sftp/sftp_channel.hpp"

#include <libssh2_sftp.h>

#include <utility>
#include <vector>

namespace ve::sftp {
namespace {

// Paths go to the library with an explicit length, so a NUL would not end them there; such a path
// is refused before any request is made.
bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

unsigned length(std::string_view text) { return static_cast<unsigned>(text.size()); }

}  // namespace

std::expected<SftpChannel, SshError> SftpChannel::open(std::shared_ptr<Session> session) {
  auto sftp = session->call([](LIBSSH2_SESSION* raw) -> std::expected<LIBSSH2_SFTP*, SshError> {
    if (LIBSSH2_SFTP* s = libssh2_sftp_init(raw)) return s;
    return std::unexpected(last_error(raw));
  });
  // The session is moved into the channel only after the call that needed it; on failure this hold
  // is simply released.
  if (!sftp) return std::unexpected(std::move(sftp.error()));
  return SftpChannel(std::move(session), *sftp);
}

// The source's pointer is nulled so that only one of the two objects shuts the channel down.
SftpChannel::SftpChannel(SftpChannel&& other) noexcept
    : session_(std::move(other.session_)), sftp_(std::exchange(other.sftp_, nullptr)) {}

SftpChannel::~SftpChannel() {
  // This test must come before session_ is used, because a moved-from channel has no session
  // either.
  if (!sftp_) return;
  // A session busy past its time-out, or broken, is not touched again; the channel
  // goes with the session.
  session_->call([this](LIBSSH2_SESSION*) -> std::expected<void, SshError> {
    libssh2_sftp_shutdown(sftp_);
    return {};
  });
}

std::expected<std::string, SshError> SftpChannel::realpath(std::string_view path) {
  if (holds_nul(path)) return std::unexpected(nul_in_text());
  return session_->call([&](LIBSSH2_SESSION* raw) -> std::expected<std::string, SshError> {
    // Tries buffers of 4096, 16384 and 65536 bytes, asking the server again each time. Only a
    // buffer that is too small leads to another try; any other error, or a third failure, ends in
    // last_error.
    for (std::size_t size = 4096; size <= 65536; size *= 4) {
      std::vector<char> target(size);
      int n = libssh2_sftp_symlink_ex(sftp_, path.data(), length(path), target.data(), static_cast<unsigned>(size),
                                      LIBSSH2_SFTP_REALPATH);
      // The returned count sets the length, so no terminating NUL is relied on.
      if (n >= 0) return std::string(target.data(), static_cast<std::size_t>(n));
      if (n != LIBSSH2_ERROR_BUFFER_TOO_SMALL) break;
    }
    return std::unexpected(last_error(raw, sftp_));
  });
}

std::expected<void, SshError> SftpChannel::stat(std::string_view path) {
  if (holds_nul(path)) return std::unexpected(nul_in_text());
  return session_->call([&](LIBSSH2_SESSION* raw) -> std::expected<void, SshError> {
    // The library needs somewhere to put the attributes, but only its status is used.
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    if (libssh2_sftp_stat_ex(sftp_, path.data(), length(path), LIBSSH2_SFTP_STAT, &attributes) == 0) return {};
    return std::unexpected(last_error(raw, sftp_));
  });
}

std::expected<RemoteFile, SshError> SftpChannel::create(std::string_view path, long mode) {
  if (holds_nul(path)) return std::unexpected(nul_in_text());
  auto handle = session_->call([&](LIBSSH2_SESSION* raw) -> std::expected<LIBSSH2_SFTP_HANDLE*, SshError> {
    constexpr unsigned long flags = LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC;
    if (auto* h = libssh2_sftp_open_ex(sftp_, path.data(), length(path), flags, mode, LIBSSH2_SFTP_OPENFILE)) return h;
    return std::unexpected(last_error(raw, sftp_));
  });
  if (!handle) return std::unexpected(std::move(handle.error()));
  // The file's copy of the shared pointer keeps the session alive, but not the channel behind
  // sftp_.
  return RemoteFile(session_, sftp_, *handle);
}

std::expected<void, SshError> SftpChannel::remove(std::string_view path) {
  if (holds_nul(path)) return std::unexpected(nul_in_text());
  return session_->call([&](LIBSSH2_SESSION* raw) -> std::expected<void, SshError> {
    if (libssh2_sftp_unlink_ex(sftp_, path.data(), length(path)) == 0) return {};
    return std::unexpected(last_error(raw, sftp_));
  });
}

// Only handle_ is cleared, as it alone is owned; sftp_ serves just to look up errors.
RemoteFile::RemoteFile(RemoteFile&& other) noexcept
    : session_(std::move(other.session_)), sftp_(other.sftp_), handle_(std::exchange(other.handle_, nullptr)) {}

RemoteFile::~RemoteFile() {
  if (handle_) (void)close();
}

std::expected<void, std::string> RemoteFile::write_all(std::string_view data) {
  // The lock is taken anew for each piece, so other commands can run in between. If 30000 of
  // 100000 bytes are accepted, the next pass offers the remaining 70000. Empty data succeeds
  // without a request.
  while (!data.empty()) {
    auto written = session_->call([&](LIBSSH2_SESSION* raw) -> std::expected<std::size_t, SshError> {
      ssize_t n = libssh2_sftp_write(handle_, data.data(), data.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      return std::unexpected(last_error(raw, sftp_));
    });
    if (!written) return std::unexpected(write_error_text(written.error()));
    // Without this stop, a write that accepts nothing would repeat for ever.
    if (*written == 0) return std::unexpected(std::string(write_zero_text));
    data.remove_prefix(*written);
  }
  return {};
}

std::expected<void, SshError> RemoteFile::close() {
  // Taken out before the call, so a second close or the destructor does nothing even when this
  // close fails.
  LIBSSH2_SFTP_HANDLE* handle = std::exchange(handle_, nullptr);
  if (!handle) return {};
  return session_->call([&](LIBSSH2_SESSION* raw) -> std::expected<void, SshError> {
    if (libssh2_sftp_close_handle(handle) == 0) return {};
    return std::unexpected(last_error(raw, sftp_));
  });
}

}  // namespace ve::sftp
