/*
 * Tests siphash13_128 in two ways: against fixed vectors and against OpenSSL's SipHash set to the
 * same rounds and output size. The vectors use a counting key and message, while the comparison
 * draws keys and messages from a seeded generator. Both halves of the 128-bit result are checked
 * separately, so a fault in one half shows by itself.
 */
#include "config/siphash.hpp"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace ve::config {
namespace {

std::string counting_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i);
  return s;
}

// Key bytes 00..0f, message 00..(length-1). Produced by OpenSSL's SipHash with c-rounds 1,
// d-rounds 3 and 16-byte output, which with the same settings reproduces the reference
// SipHash-1-3-64 and SipHash-2-4-128 vectors; each half is read little-endian.
TEST(SipHash, MatchesKnownVectors) {
  // The lengths sit around the 8-byte word: empty input, 7 and 15 just below a boundary, 8 and 16
  // on it, and 63 as seven full words with a 7-byte tail.
  struct Vector {
    std::size_t length;
    std::uint64_t first, second;
  };
  const Vector vectors[] = {
      {0, 0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL},  {1, 0xa8edd36004376ffcULL, 0x63f02f2bcc73055eULL},
      {7, 0xc3e0aaf223b98410ULL, 0x77ab4808c82e2fa6ULL},  {8, 0xb4dae3d5e1fe12aaULL, 0x99c7f935ab164f72ULL},
      {15, 0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL}, {16, 0xeb8e511557d9a8d0ULL, 0x93179e3df8b013b5ULL},
      {63, 0x6f42fe4ee300584cULL, 0xad6052a70a6b9f07ULL},
  };
  for (const Vector& v : vectors) {
    // Key bytes 00..07 read little-endian give 0x0706050403020100, and 08..0f give the second
    // word.
    const SipHash128 h = siphash13_128(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, counting_bytes(v.length));
    EXPECT_EQ(h.first, v.first) << "length " << v.length;
    EXPECT_EQ(h.second, v.second) << "length " << v.length;
  }
}

// Computes the same hash through OpenSSL's EVP_MAC interface. On failure it records a test failure
// and returns zeros, because a function with a return value cannot use the ASSERT macros.
SipHash128 openssl_siphash13_128(std::uint64_t k0, std::uint64_t k1, const std::string& bytes) {
  unsigned char key[16];
  // Writes each key word lowest byte first, the byte order SipHash reads its key in.
  for (int i = 0; i < 8; ++i) {
    key[i] = static_cast<unsigned char>(k0 >> (8 * i));
    key[8 + i] = static_cast<unsigned char>(k1 >> (8 * i));
  }
  const std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr),
                                                              &EVP_MAC_free);
  const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac.get()), &EVP_MAC_CTX_free);
  // The parameters below hold pointers to these variables, so they must stay alive until
  // EVP_MAC_init has read them.
  unsigned int size = 16, c_rounds = 1, d_rounds = 3;
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &size),
                               OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
                               OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
                               OSSL_PARAM_construct_end()};
  unsigned char out[16];
  std::size_t out_size = 0;
  // The steps run in this order and stop at the first failure. The final size check confirms that
  // the 16-byte output was really in effect.
  if (!ctx || EVP_MAC_init(ctx.get(), key, sizeof key, params) != 1 ||
      EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1 ||
      EVP_MAC_final(ctx.get(), out, &out_size, sizeof out) != 1 || out_size != 16) {
    ADD_FAILURE() << "OpenSSL SipHash unavailable";
    return {};
  }
  SipHash128 h{};
  // Going from the highest byte down leaves out[0] in the lowest byte of first and out[8] in the
  // lowest byte of second.
  for (int i = 7; i >= 0; --i) {
    h.first = (h.first << 8) | out[i];
    h.second = (h.second << 8) | out[8 + i];
  }
  return h;
}

// A second, independent implementation over every tail length, random keys, and
// lengths past 255 (only the length's low byte enters the hash).
TEST(SipHash, AgreesWithOpenSsl) {
  // Lengths 0 to 80, so each tail of 0 to 7 bytes occurs after several different numbers of full
  // words.
  std::vector<std::size_t> lengths(81);
  std::iota(lengths.begin(), lengths.end(), 0);
  // Low bytes of these lengths are 255, 0, 44 and 3, so the length byte is tried at its maximum
  // and after wrapping.
  lengths.insert(lengths.end(), {255, 256, 300, 4099});
  std::mt19937_64 rng(42);
  for (const std::size_t length : lengths) {
    const std::uint64_t k0 = rng(), k1 = rng();
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    const SipHash128 ours = siphash13_128(k0, k1, bytes);
    const SipHash128 theirs = openssl_siphash13_128(k0, k1, bytes);
    EXPECT_EQ(ours.first, theirs.first) << "length " << length;
    EXPECT_EQ(ours.second, theirs.second) << "length " << length;
  }
}

}  // namespace
}  // namespace ve::config
