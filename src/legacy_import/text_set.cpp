/*
 * A hash table with linear probing whose slots refer to texts by number, while the texts lie end
 * to end in one buffer. Texts are never removed, so numbers stay valid and a probe may stop at the
 * first empty slot.
 */
#include "src/legacy_import/text_set.hpp"

#include <functional>
#include <limits>
#include <stdexcept>

namespace ve::legacy_import {
namespace {

std::uint32_t hash_of(std::string_view text) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text)); }

}  // namespace

// Needs a table that is not empty. It ends because the load limit leaves free slots.
std::size_t TextSet::probe(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.number == 0 || (slot.hash == hash && this->text(slot.number - 1) == text)) return at;
  }
}

std::size_t TextSet::find(std::string_view text) const {
  if (slots_.empty()) return npos;
  const Slot& slot = slots_[probe(text, hash_of(text))];
  return slot.number == 0 ? npos : slot.number - 1;
}

std::pair<std::size_t, bool> TextSet::insert(std::string_view text) {
  // Grows before probing, since growth would invalidate the slot reference. Eight slots take six
  // texts; the next insert doubles them to 16.
  if (4 * (size() + 1) > 3 * slots_.size()) grow();
  const std::uint32_t hash = hash_of(text);
  Slot& slot = slots_[probe(text, hash)];
  if (slot.number != 0) return {slot.number - 1, false};
  const std::size_t number = size();
  // Numbers plus one and end offsets must fit 32 bits; checked before anything is stored, so a
  // throw adds no text.
  if (number >= std::numeric_limits<std::uint32_t>::max() ||
      text.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size())
    throw std::length_error("too many texts for a TextSet");
  bytes_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  slot = {hash, static_cast<std::uint32_t>(number + 1)};
  return {number, true};
}

// The old slots in their order land in the new table nearly in order too: the
// growth walks memory instead of jumping about it.
void TextSet::grow() {
  std::vector<Slot> old(slots_.empty() ? 8 : 2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.number == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].number != 0) at = (at + 1) & mask;
    // The old texts are all different, so the stored hash places them without comparing.
    slots_[at] = slot;
  }
}

}  // namespace ve::legacy_import
