// The two reports that the legacy order commands send to the page: what a preview
// found in a predecessor's store, and what an import did with it. Members are
// written in a fixed order, counters as exact unsigned 64-bit integers.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace ve::legacy_import {

struct LegacyImportPreview {
  bool found_file = false;
  std::string file_path;
  std::uint64_t total_lines = 0;
  std::uint64_t valid_rows = 0;
  std::uint64_t skipped_missing_fields = 0;
  std::uint64_t parse_errors = 0;
  std::uint64_t already_imported = 0;
  std::uint64_t would_insert = 0;

  bool operator==(const LegacyImportPreview&) const = default;
};

struct LegacyImportResult {
  bool found_file = false;
  std::string file_path;
  std::uint64_t total_lines = 0;
  std::uint64_t parsed_rows = 0;
  std::uint64_t inserted_rows = 0;
  std::uint64_t skipped_missing_fields = 0;
  std::uint64_t skipped_duplicates = 0;
  std::uint64_t parse_errors = 0;

  bool operator==(const LegacyImportResult&) const = default;
};

// {"foundFile", "filePath", "totalLines", "validRows", "skippedMissingFields",
//  "parseErrors", "alreadyImported", "wouldInsert"}
void to_json(nlohmann::ordered_json& j, const LegacyImportPreview& preview);
// {"foundFile", "filePath", "totalLines", "parsedRows", "insertedRows",
//  "skippedMissingFields", "skippedDuplicates", "parseErrors"}
void to_json(nlohmann::ordered_json& j, const LegacyImportResult& result);

}  // namespace ve::legacy_import
