/*
 * Makes connection ids in the form of a random version 4 UUID: 16 random bytes written as 36
 * lowercase characters.
 */
#include "src/db/sql_server/connection_id.hpp"

#include <array>
#include <cstdint>

#include "src/text/crypto.hpp"

namespace ve::db {

std::string new_connection_id() {
  std::array<std::uint8_t, 16> bytes{};
  text::random_bytes(bytes);
  // Replaces the high four bits with the version: 0xA7 becomes 0x47.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  // Sets the top two bits to 10, the variant: 0xFF becomes 0xBF.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Gives groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += digits[bytes[i] >> 4];
    id += digits[bytes[i] & 0x0F];
  }
  return id;
}

}  // namespace ve::db
