/*
 * Reads minisign keys and signatures from text and checks a package file against them.
 * verify_minisign parses the signature, compares key ids, verifies the file's bytes or their hash,
 * and then verifies the trusted comment with the same key. It returns the comment only after both
 * checks pass, and check_signed_version should be given that returned text, because it checks no
 * signature itself. Failures of parsing, reading and checking come back as messages; a failed
 * libsodium start throws.
 */
#include "src/platform/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "src/platform/files/whole_file.hpp"
#include "src/platform/update/sodium_base64.hpp"

namespace ve::platform {
namespace {

// An exception leaves the once_flag unset, so the next call tries again instead of going on with
// an unready library.
void init_sodium_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

std::string_view strip_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The lines of a small text file, without their line ends; a final line end is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\nb\n" and "a\nb" both give two lines,
  // while an empty line in the middle or an extra one at the end counts as a line of its own.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    lines.push_back(strip_line_end(text.substr(0, nl)));
    if (nl == text.npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

std::expected<std::string, std::string> read_file(const std::filesystem::path& file) {
  auto bytes = read_whole_file(file);
  if (bytes) return std::move(*bytes);
  const bool opened = bytes.error().step != FileFailure::Step::Open;
  return std::unexpected((opened ? "cannot read " : "cannot open ") + file.string());
}

// BLAKE2b-512 of the file, read in pieces: the prehashed form never needs it whole.
std::expected<std::array<std::uint8_t, 64>, std::string> blake2b_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + file.string());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 64);
  std::vector<char> buffer(1 << 16);
  // The last read comes up short and sets eof and fail, which ends the loop; gcount() still gives
  // the bytes that arrived, so the tail is hashed. Only bad() marks a real read error.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad()) return std::unexpected("cannot read " + file.string());
  std::array<std::uint8_t, 64> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

}  // namespace

std::expected<MinisignKey, std::string> parse_minisign_key(std::string_view file_text) {
  auto lines = lines_of(file_text);
  // Dropping the optional comment leaves exactly one line in both accepted forms.
  if (!lines.empty() && lines.front().starts_with(kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 1) return std::unexpected(std::string("the public key is not a minisign public key file"));
  auto bytes = decode_base64(lines.front(), "the public key");
  if (!bytes) return std::unexpected(bytes.error());
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, hence the copies from
  // offsets 2 and 10. The size is tested first so that both index reads stay in range.
  if (bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return std::unexpected(std::string("the public key is not an Ed25519 minisign key"));
  MinisignKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.public_key.begin());
  return key;
}

std::expected<MinisignKey, std::string> decode_minisign_key(std::string_view base64_of_file) {
  auto file = decode_base64(base64_of_file, "the public key");
  if (!file) return std::unexpected(file.error());
  return parse_minisign_key(*file);
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text) {
  auto lines = lines_of(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return std::unexpected(std::string("the signature is not a minisign signature file"));
  auto sig = decode_base64(lines[1], "the signature");
  if (!sig) return std::unexpected(sig.error());
  // 2 + 8 + 64 bytes. The second letter selects what was signed: 'd' the file itself, 'D' its
  // hash.
  if (sig->size() != 74 || (*sig)[0] != 'E' || ((*sig)[1] != 'd' && (*sig)[1] != 'D'))
    return std::unexpected(std::string("the signature is not an Ed25519 minisign signature"));
  auto global = decode_base64(lines[3], "the trusted comment's signature");
  if (!global) return std::unexpected(global.error());
  if (global->size() != 64) return std::unexpected(std::string("the trusted comment's signature is malformed"));
  MinisignSignature s;
  s.prehashed = (*sig)[1] == 'D';
  std::copy_n(sig->begin() + 2, 8, s.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, s.signature.begin());
  // The signature covers the comment without its prefix, so the prefix must be gone before the
  // check in verify_minisign.
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, s.comment_signature.begin());
  return s;
}

std::expected<std::string, std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                                        const std::filesystem::path& file) {
  init_sodium_once();
  auto sig = parse_minisign_signature(signature_file);
  if (!sig) return std::unexpected(sig.error());
  // The id proves nothing and only gives a clearer message than a failed check; the signature
  // below decides.
  if (sig->key_id != key.key_id) return std::unexpected(std::string("the package is signed with another key"));

  int verified = -1;
  if (sig->prehashed) {
    auto hash = blake2b_of(file);
    if (!hash) return std::unexpected(hash.error());
    verified = crypto_sign_verify_detached(sig->signature.data(), hash->data(), hash->size(), key.public_key.data());
  } else {
    auto bytes = read_file(file);
    if (!bytes) return std::unexpected(bytes.error());
    verified = crypto_sign_verify_detached(sig->signature.data(), reinterpret_cast<const unsigned char*>(bytes->data()),
                                           bytes->size(), key.public_key.data());
  }
  if (verified != 0) return std::unexpected(std::string("the signature does not match the package"));

  // The trusted comment is signed together with the file's signature.
  std::vector<std::uint8_t> signed_comment(sig->signature.begin(), sig->signature.end());
  // The signed message is the 64 signature bytes followed by the comment, so a 30-character
  // comment gives 94 bytes. This ties the comment to this one signature and keeps it from being
  // moved to another.
  signed_comment.insert(signed_comment.end(), sig->trusted_comment.begin(), sig->trusted_comment.end());
  if (crypto_sign_verify_detached(sig->comment_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.public_key.data()) != 0)
    return std::unexpected(std::string("the signature's trusted comment has been altered"));
  return sig->trusted_comment;
}

// Splits the comment at spaces and tabs: in "timestamp:1 version:1.0.8" the second field names
// 1.0.8. A second version field is refused even when it repeats the first, and the match is by
// text, so "1.0" does not pass for "1.0.0".
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, std::string_view offered) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string_view> named;
  while (!trusted_comment.empty()) {
    const auto end = trusted_comment.find_first_of(" \t");
    const auto field = trusted_comment.substr(0, end);
    // Takes the separator away too. The last field has none, and there end + 1 would wrap to 0 and
    // the loop would not finish.
    trusted_comment.remove_prefix(end == trusted_comment.npos ? trusted_comment.size() : end + 1);
    if (!field.starts_with(kField)) continue;
    if (named) return std::unexpected(std::string("the package's signature names more than one version"));
    named = field.substr(kField.size());
  }
  if (!named || named->empty())
    return std::unexpected(std::string("the package's signature does not say which version it is for"));
  if (*named != offered)
    return std::unexpected("the package is signed for version " + std::string(*named) + ", not " +
                           std::string(offered));
  return {};
}

}  // namespace ve::platform
