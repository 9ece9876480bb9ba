// What the store itself says about one line, read from the top level of its JSON
// value without knowing the record: the document's "_id", whether the line is a
// deletion, and for shipments whether the predecessor had finished it. The whole
// line must be one well-formed JSON value; a repeated member counts as its last one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_import {

struct DocumentFacts {
  std::optional<std::string> id;  // "_id" when it is a string
  bool deleted = false;           // "$$deleted" is the literal true
  // "status" when it is a string, and "completedAt" when it is a date wrapper with a
  // time: the predecessor's marks of a shipment it had delivered or closed.
  std::optional<std::string> status;
  std::optional<std::int64_t> completed_at;
};

// Nothing when the text is not exactly one JSON value. Values other than objects
// have no facts.
std::optional<DocumentFacts> scan_document(std::string_view text);

// The same facts of a line gathered while its record is read, instead of a second
// walk over it: passed as `other` to the record reader, it sees the top-level members
// the record does not know. A member whose kind the facts depend on ("status",
// "completedAt") leaves them to scan_document.
class RecordLineFacts {
 public:
  json::Read<> operator()(json::Reader& reader, std::string_view key);
  // For the line `text` whose record read: its "_id" as the record read it (empty
  // when absent, which names no document either).
  std::optional<DocumentFacts> facts(std::string_view text, std::string document_id) const;

 private:
  bool deleted_ = false;
  bool by_scan_ = false;
};

}  // namespace ve::legacy_import
