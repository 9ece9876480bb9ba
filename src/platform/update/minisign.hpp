// Signatures in minisign's format, checked with Ed25519 (libsodium): the public
// key file, the four-line signature file, both the legacy form (over the whole
// file) and the prehashed form (over its BLAKE2b-512), and the signed trusted
// comment.
#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve::platform {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// The two-line public key file ("untrusted comment: ..." then the key line),
// or the key line alone.
std::expected<MinisignKey, std::string> parse_minisign_key(std::string_view file_text);
// The configuration holds the key file in Base64, so it fits on one line.
std::expected<MinisignKey, std::string> decode_minisign_key(std::string_view base64_of_file);

struct MinisignSignature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> comment_signature{};
};

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text);

// Checks the file against the signature file and the key; the trusted comment when
// both the file and the comment are genuine.
std::expected<std::string, std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                                        const std::filesystem::path& file);

// Releases sign "version:x.y.z" into the trusted comment: a genuine package of an
// older release must not pass for the version the manifest offers.
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, std::string_view offered);

}  // namespace ve::platform
