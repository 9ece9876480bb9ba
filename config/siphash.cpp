/*
 * Hashes a byte string under a 128-bit key into two 64-bit words. siphash13_128 seeds the
 * four-word state from the key, compresses the input eight bytes at a time, adds a last word with
 * the tail and the length, then finalizes twice on the same state.
 */
#include "config/siphash.hpp"

#include <bit>
#include <cstddef>

namespace ve::config {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t m) noexcept {  // one compression round: the "1" of 1-3
    v3 ^= m;
    round();
    v0 ^= m;
  }

  std::uint64_t finalize(std::uint64_t mark) noexcept {  // three rounds: the "3"
    v2 ^= mark;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

// Little-endian regardless of the host, so hashes match across machines.
std::uint64_t load_le(const unsigned char* p, std::size_t n) noexcept {
  std::uint64_t word = 0;
  // With n at 0 the word stays 0; n must not exceed 8, since a shift by 64 bits or more is
  // undefined.
  for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{p[i]} << (8 * i);
  return word;
}

}  // namespace

SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) noexcept {
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t whole = size - size % 8;
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(data + i, 8));
  // Compressed even when no tail is left. The tail fills at most seven low bytes, which frees the
  // top one for the length modulo 256: 11 bytes give a 3-byte tail and 0x0b on top.
  s.compress(load_le(data + whole, size - whole) | (std::uint64_t{size & 0xff} << 56));

  SipHash128 out{};
  out.first = s.finalize(0xee);
  // finalize changes the state it reads, so the second half continues from the first and the order
  // cannot be swapped.
  s.v1 ^= 0xdd;
  out.second = s.finalize(0);
  return out;
}

}  // namespace ve::config
