#include "src/legacy_import/store_index.hpp"

#include "src/legacy_import/document_facts.hpp"

namespace ve::legacy_import {

std::expected<StoreIndex, std::string> index_store(StoreFile& file, const std::function<void()>& unreadable) {
  StoreIndex index;
  TextMap<std::size_t> last_line;
  auto read = for_each_line(file, [&](const StoreLine& line) {
    if (!line.readable) {
      unreadable();
      return true;
    }
    auto facts = scan_document(line.text);
    if (!facts || !facts->id) return true;
    std::string& id = *facts->id;
    if (facts->deleted) index.deleted_.insert(id);
    if (id.empty()) return true;
    if (index.superseded_.size() <= line.number) index.superseded_.resize(line.number + 1);
    if (auto [at, fresh] = last_line.try_emplace(std::move(id), line.number); !fresh) {
      index.superseded_[at->second] = true;
      at->second = line.number;
    }
    return true;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return index;
}

}  // namespace ve::legacy_import
