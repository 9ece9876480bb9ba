// Server host keys, recorded on first contact and checked on every later one, in a
// known_hosts file of OpenSSH's format ("[host]:port type base64-key"), so a user can
// read or remove an entry with the usual tools (ssh-keygen -F / -R).
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve::sftp {

// The application's file, in its app-data folder.
std::filesystem::path default_known_hosts_file();

// Checks the key a server presented (its SSH wire form) against the keys recorded for
// `host` and `port`; with none recorded, records it. The error is a text for the
// user: a key that differs, or a file that cannot be read or written.
std::expected<void, std::string> check_host_key(const std::filesystem::path& file, std::string_view host,
                                                std::uint16_t port, std::string_view key);

// "SHA256:" and the unpadded Base64 of the key's digest, as ssh-keygen -l shows it.
std::string host_key_fingerprint(std::string_view key);

}  // namespace ve::sftp
