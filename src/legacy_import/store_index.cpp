#include "src/legacy_import/store_index.hpp"

namespace ve::legacy_import {

void StoreIndexer::add(std::size_t line, DocumentFacts facts) {
  if (!facts.id || facts.id->empty()) return;  // names no document
  std::string& id = *facts.id;
  if (facts.deleted) index_.deleted_.insert(id);
  if (index_.superseded_.size() <= line) index_.superseded_.resize(line + 1);
  if (auto [at, fresh] = last_line_.try_emplace(std::move(id), line); !fresh) {
    index_.superseded_[at->second] = true;
    at->second = line;
  }
}

std::expected<StoreIndex, std::string> index_store(StoreFile& file, const std::function<void()>& unreadable) {
  StoreIndexer indexer;
  auto read = for_each_line(file, [&](const StoreLine& line) {
    if (!line.readable) {
      unreadable();
      return true;
    }
    if (auto facts = scan_document(line.text)) indexer.add(line.number, std::move(*facts));
    return true;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(indexer).finish();
}

}  // namespace ve::legacy_import
