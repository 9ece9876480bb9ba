// Sets of texts looked up by view, compared exactly: case-sensitive, untrimmed. Each
// text is numbered in the order it came in (0, 1, 2, …), so that what a caller knows
// of it can live in plain vectors beside the set.
//
// Open addressing over one array of slots, the texts in one buffer: a store's index
// holds a text per document, and node-based sets spent their time in allocations and
// cache misses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ve::legacy_import {

class TextSet {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The text's number, and whether it was new.
  std::pair<std::size_t, bool> insert(std::string_view text);
  // The text's number, or npos.
  std::size_t find(std::string_view text) const;
  bool contains(std::string_view text) const { return find(text) != npos; }
  std::size_t size() const { return ends_.size(); }
  std::string_view text(std::size_t number) const {
    const std::uint32_t begin = number == 0 ? 0 : ends_[number - 1];
    return std::string_view(bytes_).substr(begin, ends_[number] - begin);
  }

 private:
  struct Slot {
    // The low half of the text's hash: it places the text, passes over most other
    // texts unread, and places it again when the table grows.
    std::uint32_t hash = 0;
    std::uint32_t number = 0;  // the text's number plus one; 0: empty
  };
  // Where the text of this hash is, or the empty slot where it would go.
  std::size_t probe(std::string_view text, std::uint32_t hash) const;
  void grow();

  // A power of two in size, at most three quarters full: the fresh pages a large
  // table needs cost more than the longer probes.
  std::vector<Slot> slots_;
  std::string bytes_;  // the texts one after another, 4 GiB at most
  std::vector<std::uint32_t> ends_;
};

}  // namespace ve::legacy_import
