/*
 * Wraps libcrypto calls so that callers pass views and get owned strings back. Both SHA functions
 * go through one helper and differ only in the algorithm they hand it; no state is kept between
 * calls.
 */
#include "src/text/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace ve::text {
namespace {

std::string digest(std::string_view bytes, const EVP_MD* type) {
  std::string out(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(out.data()), &length, type, nullptr);
  // EVP_Digest has set the real size by now, 32 for SHA-256, so the unused rest of the
  // largest-digest buffer is cut off.
  out.resize(length);
  return out;
}

}  // namespace

std::string sha256(std::string_view bytes) { return digest(bytes, EVP_sha256()); }
std::string sha512(std::string_view bytes) { return digest(bytes, EVP_sha512()); }

// Each started group of 3 bytes gives 4 characters: 4 bytes make 2 groups, 8 characters and a
// buffer of 9.
std::string base64(std::string_view bytes) {
  // EVP_EncodeBlock writes a terminating NUL after the text.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  // The returned length leaves out the NUL, so this drops it.
  out.resize(static_cast<std::size_t>(length));
  return out;
}

void random_bytes(std::span<std::uint8_t> out) {
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
    throw std::runtime_error("the system's random source failed");
}

}  // namespace ve::text
