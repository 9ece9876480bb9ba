/*
 * Turns a failed SSH library call into the texts the SFTP commands report. An error keeps its
 * layer beside its number, because session errors and SFTP statuses are numbered separately. Both
 * text forms print that pair through code_text, and write_error_text wraps the structured form
 * with a kind worked out from the same pair.
 */
#include "src/sftp/ssh_error.hpp"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <array>
#include <string_view>

#include "src/text/debug_text.hpp"

namespace ve::sftp {
namespace {

// Indexed by SFTP status code.
constexpr std::array<std::string_view, 22> kStatusTexts = {
    "ok",
    "end of file",
    "no such file",
    "permission denied",
    "failure",
    "bad message",
    "no connection",
    "connection lost",
    "operation unsupported",
    "invalid handle",
    "no such path",
    "file already exists",
    "write protected",
    "no media",
    "no space on filesystem",
    "quota exceeded",
    "unknown principal",
    "lock conflict",
    "directory not empty",
    "not a directory",
    "invalid filename",
    "link loop",
};

std::string code_text(const SshError& error) {
  return (error.layer == SshError::Layer::Session ? "Session(" : "SFTP(") + std::to_string(error.code) + ")";
}

// The layer decides which set of constants the code is compared with: SFTP status 2 gives
// NotFound, while session code -9 gives TimedOut.
std::string_view write_error_kind(const SshError& error) {
  if (error.layer == SshError::Layer::Sftp)
    return error.code == LIBSSH2_FX_NO_SUCH_FILE || error.code == LIBSSH2_FX_NO_SUCH_PATH ? "NotFound" : "Other";
  if (error.code == LIBSSH2_ERROR_EAGAIN) return "WouldBlock";
  if (error.code == LIBSSH2_ERROR_TIMEOUT) return "TimedOut";
  return "Other";
}

}  // namespace

SshError SshError::sftp_status(unsigned long status) {
  // The bound check keeps the lookup inside the table. Status 4 reads "failure"; status 22 reads
  // "unknown error", with its number still kept in code.
  std::string_view text = status < kStatusTexts.size() ? kStatusTexts[status] : "unknown error";
  return {Layer::Sftp, static_cast<int>(status), std::string(text)};
}

std::string SshError::text() const { return "[" + code_text(*this) + "] " + message; }

std::string SshError::structured() const {
  return "Error { code: " + code_text(*this) + ", msg: " + text::debug_quoted(message) + " }";
}

SshError nul_in_text() {
  return SshError::session(LIBSSH2_ERROR_INVAL,
                           "provided data contained a nul byte and could not be used as as string");
}

std::string write_error_text(const SshError& error) {
  return "Custom { kind: " + std::string(write_error_kind(error)) + ", error: " + error.structured() + " }";
}

}  // namespace ve::sftp
