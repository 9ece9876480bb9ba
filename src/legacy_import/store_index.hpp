// The first pass over a store: which documents its deletion lines remove, and which
// lines a later line of the same document replaces. The stores are append-only, so
// a document's last line is its current state; the earlier ones are history.
#pragma once
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/store_file.hpp"
#include "src/legacy_import/text_set.hpp"

namespace ve::legacy_import {

// A document by its number in the index, for lines kept until the index is whole.
using Document = std::size_t;
inline constexpr Document kNoDocument = TextSet::npos;

class StoreIndex {
 public:
  // The "_id" of a deletion line ("$$deleted" the literal true, "_id" a string).
  bool deleted(std::string_view id) const { return deleted(ids_.find(id)); }
  bool deleted(Document document) const { return document != kNoDocument && deleted_[document]; }
  // A later line carries the same non-empty "_id".
  bool superseded(std::size_t line) const { return line < superseded_.size() && superseded_[line]; }
  // The line at `line`, whose top-level "_id" is `id` (null: none), is no current
  // document. An empty "_id" names no document, as the imports see it.
  bool removes(std::size_t line, const std::string* id) const {
    return superseded(line) || (id && deleted(std::string_view(*id)));
  }
  bool removes(std::size_t line, Document document) const { return superseded(line) || deleted(document); }

 private:
  friend class StoreIndexer;
  TextSet ids_;                   // every "_id" met, an empty one never
  std::vector<bool> deleted_;     // by document
  std::vector<bool> superseded_;  // by line
};

// Builds the index from the facts of the store's lines, given in file order.
class StoreIndexer {
 public:
  // The document the line is a state of, or kNoDocument.
  Document add(std::size_t line, const DocumentFacts& facts);
  // A document a line names without being one of its states (a record in its array
  // form), so that its deletion can be asked after the last line.
  Document name(std::string_view id);
  StoreIndex finish() && { return std::move(index_); }

 private:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  StoreIndex index_;
  std::vector<std::size_t> last_line_;  // by document
};

// Reads the whole store; a line that is not JSON is passed over, one that cannot be
// read is told to `unreadable`. Fails only when the system cannot read the file.
std::expected<StoreIndex, std::string> index_store(StoreFile& file, const std::function<void()>& unreadable);

}  // namespace ve::legacy_import
