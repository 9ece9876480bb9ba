/*
 * Pins the texts made from an SSH or SFTP error: the short form with its code in brackets, the
 * structured form with an escaped message, and the wrapper that write errors get. The exact
 * strings matter here, down to quotes and spaces.
 */
#include "src/sftp/ssh_error.hpp"

#include <gtest/gtest.h>

namespace ve::sftp {
namespace {

TEST(SshError, TextForms) {
  const SshError refused = SshError::session(-18, "Authentication failed (username/password)");
  EXPECT_EQ(refused.text(), "[Session(-18)] Authentication failed (username/password)");
  EXPECT_EQ(refused.structured(),
            R"x(Error { code: Session(-18), msg: "Authentication failed (username/password)" })x");
  // An SFTP status brings no message of its own, so the text is looked up by code, with "unknown
  // error" for a code such as 99.
  EXPECT_EQ(SshError::sftp_status(2).text(), "[SFTP(2)] no such file");
  EXPECT_EQ(SshError::sftp_status(99).structured(), R"(Error { code: SFTP(99), msg: "unknown error" })");
  // The message stays one readable line whatever the library put in it.
  EXPECT_EQ(SshError::session(-1, "a \"b\" c\\d\ne\x01").structured(),
            R"(Error { code: Session(-1), msg: "a \"b\" c\\d\ne\u{1}" })");
  EXPECT_EQ(nul_in_text().text(),
            "[Session(-34)] provided data contained a nul byte and could not be used as as string");
}

TEST(SshError, WriteErrorsNameTheirKind) {
  const std::vector<std::pair<SshError, std::string>> cases = {
      {SshError::sftp_status(2), "NotFound"},
      {SshError::sftp_status(10), "NotFound"},
      {SshError::sftp_status(3), "Other"},
      {SshError::sftp_status(4), "Other"},
      {SshError::session(-37, "would block"), "WouldBlock"},
      {SshError::session(-9, "timed out"), "TimedOut"},
      {SshError::session(-7, "send failed"), "Other"},
  };
  for (const auto& [error, kind] : cases) {
    SCOPED_TRACE(error.text());
    // The inner part is built with structured() itself, so this test pins only the kind and the
    // wrapper; TextForms pins the rest.
    EXPECT_EQ(write_error_text(error), "Custom { kind: " + kind + ", error: " + error.structured() + " }");
  }
}

}  // namespace
}  // namespace ve::sftp
