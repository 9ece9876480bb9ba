// Table prime_exports: a delivered PrimeRx order whose export.csv line is being
// written. It is recorded before the line is appended and goes with the status
// change, so after a stop anywhere in between the file's end tells whether the
// line got there.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "src/db/order_records.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

struct ExportInHand {
  std::string order_id;
  std::string delivery_date;
  std::filesystem::path file;
  std::string line;  // as written, line feed included
};

// Records it only while the order is in progress; the database's text, or "the
// order is no longer in progress", otherwise.
std::expected<void, std::string> record_export(sqlite::Connection& pool, const ExportInHand& in_hand);

// Every one recorded, in the order they were.
std::expected<std::vector<ExportInHand>, std::string> exports_in_hand(sqlite::Connection& pool);

// Its line is in the file: status 2 with its date and the record gone, in one
// commit. The order as it now stands; "the order is no longer in progress" (the
// record gone all the same) when something else moved it on meanwhile.
std::expected<db::PrimeRecord, std::string> complete_export(sqlite::Connection& pool, const ExportInHand& in_hand);

// Its line is not in the file: the record goes and the order stays in progress.
std::expected<void, std::string> drop_export(sqlite::Connection& pool, const std::string& order_id);

}  // namespace ve::prime_rx
