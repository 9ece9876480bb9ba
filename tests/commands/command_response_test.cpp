/*
 * Pins the exact JSON text that CommandResponse produces for a command's success or failure.
 * Strings are compared, not parsed values, so key order and spacing count as well. The first test
 * covers the payload types and error kinds of printers, settings, SQL Server and SFTP; the second
 * builds responses from a std::expected outcome. The last two cover what happens to the text
 * inside: which characters are escaped, and what replaces bytes that are not valid UTF-8.
 */
#include "src/commands/command_response.hpp"

#include <gtest/gtest.h>

#include "src/db/sql_server/db_error.hpp"
#include "src/lib/printers/printer_error.hpp"
#include "src/settings/settings_error.hpp"
#include "src/sftp/sftp_error.hpp"

namespace ve::commands {
namespace {

using db::DbError;
using printers::PrinterError;
using settings::SettingsError;
using sftp::SFTPError;
using sftp::TCPError;
using Rows = std::vector<nlohmann::ordered_json>;

// The shapes differ in a few places a page depends on. A success without a value writes null as
// its data, but an empty row list writes [], which can still be iterated. NotConfigured has no
// "message" key at all, even though the error is built with an empty text. An SFTP tcp error
// carries a complete inner error object, with its own type and message, where the others carry a
// string. The largest 64-bit count, 18446744073709551615, keeps all its digits instead of turning
// into a floating point number.
TEST(CommandResponse, WrittenExactly) {
  nlohmann::ordered_json row = nlohmann::ordered_json::object();
  row["zeta"] = 1;  // columns keep the result's order, not the alphabet's
  row["alpha"] = nullptr;
  struct Case {
    std::string written;
    std::string expected;
  };
  // The temporary vector lives until the loop ends, so the reference to each case stays valid. The
  // responses are written while the vector is built, before the first comparison.
  for (
      const auto& c : std::vector<Case>{
          // Printers.
          {CommandResponse<void, PrinterError>::success().text(), R"({"status":"success","data":null})"},
          {CommandResponse<void, PrinterError>::error({PrinterError::Kind::Discovery, "Printer not found Zebra "})
               .text(),
           R"({"status":"error","error":{"type":"discovery","message":"Printer not found Zebra "}})"},
          {CommandResponse<void, PrinterError>::error({PrinterError::Kind::TempFile, "too many"}).text(),
           R"({"status":"error","error":{"type":"tempFile","message":"too many"}})"},
          {CommandResponse<void, PrinterError>::error({PrinterError::Kind::PrintFailed, "Print Ticker Error"}).text(),
           R"({"status":"error","error":{"type":"printFailed","message":"Print Ticker Error"}})"},
          // Settings.
          {CommandResponse<std::string, SettingsError>::success("s3cret").text(),
           R"({"status":"success","data":"s3cret"})"},
          {CommandResponse<std::string, SettingsError>::error({SettingsError::Kind::NotConfigured, ""}).text(),
           R"({"status":"error","error":{"type":"notConfigured"}})"},
          {CommandResponse<std::string, SettingsError>::error({SettingsError::Kind::FileSystem, "unknown path"}).text(),
           R"({"status":"error","error":{"type":"fileSystem","message":"unknown path"}})"},
          {CommandResponse<std::string, SettingsError>::error({SettingsError::Kind::Parsing, "x"}).text(),
           R"({"status":"error","error":{"type":"parsing","message":"x"}})"},
          {CommandResponse<std::string, SettingsError>::error(
               {SettingsError::Kind::KeyringAccess, "No matching entry found in secure storage"})
               .text(),
           R"({"status":"error","error":{"type":"keyringAccess","message":"No matching entry found in secure storage"}})"},
          {CommandResponse<std::string, SettingsError>::error({SettingsError::Kind::Utf8Conversion, "bad"}).text(),
           R"({"status":"error","error":{"type":"utf8Conversion","message":"bad"}})"},
          // SQL Server.
          {CommandResponse<std::string, DbError>::success("0b7e1c9a-5d2f-4c3e-9a41-2f6d8b0c7e15").text(),
           R"({"status":"success","data":"0b7e1c9a-5d2f-4c3e-9a41-2f6d8b0c7e15"})"},
          {CommandResponse<std::uint64_t, DbError>::success(18446744073709551615u).text(),
           R"({"status":"success","data":18446744073709551615})"},
          {CommandResponse<std::uint64_t, DbError>::success(0u).text(), R"({"status":"success","data":0})"},
          {CommandResponse<Rows, DbError>::success().text(), R"({"status":"success","data":[]})"},
          {CommandResponse<Rows, DbError>::success(Rows{row, row}).text(),
           R"({"status":"success","data":[{"zeta":1,"alpha":null},{"zeta":1,"alpha":null}]})"},
          {CommandResponse<Rows, DbError>::error({DbError::Kind::Connection, "Failed to connect: refused"}).text(),
           R"({"status":"error","error":{"type":"connection","message":"Failed to connect: refused"}})"},
          {CommandResponse<std::uint64_t, DbError>::error({DbError::Kind::Authentication, "Auth failed: x"}).text(),
           R"({"status":"error","error":{"type":"authentication","message":"Auth failed: x"}})"},
          {CommandResponse<std::string, DbError>::error({DbError::Kind::Query, "No result returned"}).text(),
           R"({"status":"error","error":{"type":"query","message":"No result returned"}})"},
          // SFTP.
          {CommandResponse<bool, SFTPError>::success(false).text(), R"({"status":"success","data":false})"},
          {CommandResponse<std::string, SFTPError>::success("").text(), R"({"status":"success","data":""})"},
          {CommandResponse<std::string, SFTPError>::error(SFTPError::connection("Failed to create SFTP session: x"))
               .text(),
           R"({"status":"error","error":{"type":"connection","message":"Failed to create SFTP session: x"}})"},
          {CommandResponse<std::string, SFTPError>::error(SFTPError::authentication("denied")).text(),
           R"({"status":"error","error":{"type":"authentication","message":"denied"}})"},
          {CommandResponse<bool, SFTPError>::error(
               SFTPError::tcp({TCPError::Kind::Connection, "Connection refused (os error 111)"}))
               .text(),
           R"~({"status":"error","error":{"type":"tcp","message":{"type":"connection","message":"Connection refused (os error 111)"}}})~"},
      }) {
    EXPECT_EQ(c.written, c.expected);
  }
}

// A command can hand over its std::expected result as it is. The value side must give the same
// text as success() and the std::unexpected side the same as error(), so neither route can drift
// from the other.
TEST(CommandResponse, BuiltFromTheCommandsOwnOutcome) {
  using Response = CommandResponse<std::uint64_t, DbError>;
  EXPECT_EQ(Response(std::expected<std::uint64_t, DbError>(7u)).text(), R"({"status":"success","data":7})");
  EXPECT_EQ(Response(std::unexpected(DbError{DbError::Kind::Query, "q"})).text(),
            R"({"status":"error","error":{"type":"query","message":"q"}})");
}

TEST(CommandResponse, TextsEscapeOnlyQuotesBackslashesAndControls) {
  const std::string message = "say \"hi\" \\ C:\\x\b\t\n\f\r\x01\x1f / \x7f é 😀";
  auto text = CommandResponse<void, DbError>::error({DbError::Kind::Query, message}).text();
  // The expected text is split in two because a raw literal can't express byte 0x7f through an
  // escape; the second half is an ordinary literal for that reason.
  EXPECT_EQ(text, R"({"status":"error","error":{"type":"query","message":"say \"hi\" \\ C:\\x\b\t\n\f\r\u0001\u001f / )"
                  "\x7f é 😀\"}}");
  // What the page gets after parsing is the text itself.
  EXPECT_EQ(nlohmann::json::parse(text)["error"]["message"], message);
}

TEST(CommandResponse, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // Byte 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that the end of the text
  // cuts short. The literal is broken before "b" because a hex escape takes in as many hex digits
  // as follow, and b is one of them.
  auto text = CommandResponse<std::string, SFTPError>::success(std::string("a\xff"
                                                                           "b\xc3"))
                  .text();
  // EF BF BD is the replacement character U+FFFD in UTF-8. Each bad byte yields one, and the good
  // letters around them survive, so the response is still valid JSON.
  EXPECT_EQ(text,
            "{\"status\":\"success\",\"data\":\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace ve::commands
