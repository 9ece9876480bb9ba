// An SFTP channel started on a stored SSH session for one command, and the remote
// file an upload writes. Every request goes through the session's own lock, so
// commands sharing a session take turns call by call.
#pragma once
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "src/sftp/connection.hpp"

namespace ve::sftp {

class RemoteFile;

class SftpChannel {
 public:
  static std::expected<SftpChannel, SshError> open(std::shared_ptr<Session> session);
  SftpChannel(SftpChannel&& other) noexcept;
  SftpChannel& operator=(SftpChannel&&) = delete;
  ~SftpChannel();  // shuts the channel down

  // The server's canonical absolute form of `path`, as the bytes it sent.
  std::expected<std::string, SshError> realpath(std::string_view path);
  // Succeeds when `path` names anything, symbolic links followed.
  std::expected<void, SshError> stat(std::string_view path);
  // A regular file opened for writing, created when missing, truncated when present.
  std::expected<RemoteFile, SshError> create(std::string_view path, long mode);
  std::expected<void, SshError> remove(std::string_view path);

 private:
  SftpChannel(std::shared_ptr<Session> session, LIBSSH2_SFTP* sftp) : session_(std::move(session)), sftp_(sftp) {}

  std::shared_ptr<Session> session_;
  LIBSSH2_SFTP* sftp_;
};

// Must be closed or destroyed before the channel that opened it.
class RemoteFile {
 public:
  RemoteFile(RemoteFile&& other) noexcept;
  RemoteFile& operator=(RemoteFile&&) = delete;
  ~RemoteFile();  // closes, status ignored

  // Writes every byte, again and again until all are accepted. The error is the text
  // of the failure (Custom { kind: …, error: … } or the WriteZero text).
  std::expected<void, std::string> write_all(std::string_view data);
  // The server may report a failed write only here.
  std::expected<void, SshError> close();

 private:
  friend class SftpChannel;
  RemoteFile(std::shared_ptr<Session> session, LIBSSH2_SFTP* sftp, LIBSSH2_SFTP_HANDLE* handle)
      : session_(std::move(session)), sftp_(sftp), handle_(handle) {}

  std::shared_ptr<Session> session_;
  LIBSSH2_SFTP* sftp_;
  LIBSSH2_SFTP_HANDLE* handle_;
};

}  // namespace ve::sftp
