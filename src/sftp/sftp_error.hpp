// The error of every SFTP command, reported to the page inside the command's result
// envelope; a failed TCP connection carries its own record inside it.
#pragma once
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace ve::sftp {

struct TCPError {
  enum class Kind { Connection };
  Kind kind = Kind::Connection;
  std::string message;

  bool operator==(const TCPError&) const = default;
};

struct SFTPError {
  enum class Kind { Connection, Authentication, Tcp };

  static SFTPError connection(std::string message) { return {Kind::Connection, std::move(message)}; }
  static SFTPError authentication(std::string message) { return {Kind::Authentication, std::move(message)}; }
  static SFTPError tcp(TCPError error) { return {Kind::Tcp, std::move(error)}; }

  Kind kind = Kind::Connection;
  std::variant<std::string, TCPError> payload;  // the TCPError for Tcp, a text otherwise

  bool operator==(const SFTPError&) const = default;
};

void to_json(nlohmann::ordered_json& j, const TCPError& error);
void to_json(nlohmann::ordered_json& j, const SFTPError& error);

}  // namespace ve::sftp
