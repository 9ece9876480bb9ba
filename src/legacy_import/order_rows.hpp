// The PrimeRx and ComputerRx orders of the predecessor's stores as rows of tables
// prime and computer: the insert that adds a row only when its key is new, and a
// stored line turned into that statement's values. Texts go in exactly as stored,
// an empty one as the empty text, never NULL; flags as 1 or 0.
#pragma once
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/legacy_import/document_facts.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::legacy_import {

struct OrderRow {
  std::string key;  // OrderId or TicketNumber, untrimmed
  std::string document_id;
  std::vector<sqlite::Value> values;  // in binding order, the key again last
};

extern const std::string_view kInsertPrimeOrder;     // 44 parameters
extern const std::string_view kInsertComputerOrder;  // 43 parameters

// The line's record as a row, or the reader's error text.
std::expected<OrderRow, std::string> prime_rx_row(std::string_view line);
std::expected<OrderRow, std::string> computer_rx_row(std::string_view line);

struct OrderKey {
  std::string key;  // as in OrderRow
  std::string document_id;
  std::optional<DocumentFacts> document;  // what the store itself reads of the line
};

// Reads the key and document of line after line over one record, whose texts keep
// their storage from one line to the next.
class OrderKeyReader {
 public:
  virtual ~OrderKeyReader() = default;
  // The line's key and document alone, or the reader's error text.
  virtual std::expected<OrderKey, std::string> read(std::string_view line) = 0;
};

std::unique_ptr<OrderKeyReader> prime_rx_key_reader();
std::unique_ptr<OrderKeyReader> computer_rx_key_reader();

}  // namespace ve::legacy_import
