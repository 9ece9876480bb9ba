// A failed SSH library call and the forms its text takes in the SFTP commands'
// messages: "[Session(-18)] Authentication failed (username/password)" for login and
// connection steps, `Error { code: SFTP(2), msg: "no such file" }` inside the
// upload's and the path test's texts.
#pragma once
#include <string>

namespace ve::sftp {

struct SshError {
  enum class Layer { Session, Sftp };
  Layer layer = Layer::Session;
  int code = 0;  // libssh2's (negative) error number, or the SFTP status
  std::string message;

  static SshError session(int code, std::string message) { return {Layer::Session, code, std::move(message)}; }
  // The message is a short text naming the status ("no such file").
  static SshError sftp_status(unsigned long status);

  // "[Session(-18)] Authentication failed (username/password)"
  std::string text() const;
  // Error { code: Session(-21), msg: "Unable to request SFTP subsystem" }
  std::string structured() const;

  bool operator==(const SshError&) const = default;
};

// Refused before anything is sent: a text with a NUL in it cannot go to the library.
SshError nul_in_text();

// Why a write failed: Custom { kind: NotFound, error: Error { … } }.
std::string write_error_text(const SshError& error);
// The server took none of the bytes offered.
inline constexpr std::string_view write_zero_text =
    R"(Error { kind: WriteZero, message: "failed to write whole buffer" })";

}  // namespace ve::sftp
