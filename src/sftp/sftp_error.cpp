/*
 * Turns SFTP errors into the JSON records the page receives, nesting the TCP record inside the
 * outer one.
 */
#include "src/sftp/sftp_error.hpp"

#include <array>
#include <string_view>

#include "src/commands/error_record.hpp"

namespace ve::sftp {

void to_json(nlohmann::ordered_json& j, const TCPError& error) {
  j = commands::error_record("connection", error.message);
}

void to_json(nlohmann::ordered_json& j, const SFTPError& error) {
  // Indexed by Kind, so the order must match the enum's: Tcp is 2, giving "tcp".
  constexpr std::array<std::string_view, 3> types = {"connection", "authentication", "tcp"};
  auto message = std::visit([](const auto& payload) { return nlohmann::ordered_json(payload); }, error.payload);
  j = commands::error_record(types[static_cast<std::size_t>(error.kind)], std::move(message));
}

}  // namespace ve::sftp
