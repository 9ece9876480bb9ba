/*
 * Builds the index of replaced and deleted lines in one pass over the store. Each non-empty id
 * gets a number from the text set, and that number is the position of its deletion flag and last
 * line in the vectors beside it.
 */
#include "src/legacy_import/store_index.hpp"

#include <utility>

namespace ve::legacy_import {

Document StoreIndexer::name(std::string_view id) {
  if (id.empty()) return kNoDocument;  // names no document
  const auto [document, fresh] = index_.ids_.insert(id);
  if (fresh) {
    // Both vectors grow with the set, so a document's number is always a valid position in them.
    index_.deleted_.push_back(false);
    last_line_.push_back(kNoLine);
  }
  return document;
}

Document StoreIndexer::add(std::size_t line, const DocumentFacts& facts) {
  if (!facts.id) return kNoDocument;
  const Document document = name(*facts.id);
  if (document == kNoDocument) return document;
  if (facts.deleted) index_.deleted_[document] = true;
  if (index_.superseded_.size() <= line) index_.superseded_.resize(line + 1);
  if (const std::size_t before = std::exchange(last_line_[document], line); before != kNoLine)
    index_.superseded_[before] = true;
  return document;
}

std::expected<StoreIndex, std::string> index_store(StoreFile& file, const std::function<void()>& unreadable) {
  StoreIndexer indexer;
  auto read = for_each_line(file, [&](const StoreLine& line) {
    if (!line.readable) {
      unreadable();
      return true;
    }
    if (auto facts = scan_document(line.text)) indexer.add(line.number, *facts);
    return true;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(indexer).finish();
}

}  // namespace ve::legacy_import
