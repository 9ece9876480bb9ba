// Sets of texts looked up by view, compared exactly: case-sensitive, untrimmed.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ve::legacy_import {

// Not noexcept on purpose: libstdc++ then keeps each key's hash in its node, where
// for a hash it takes for cheap it would hash the stored keys again while it walks
// a bucket and whenever the table grows.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

}  // namespace ve::legacy_import
