/*
 * Turns the two reports into JSON objects for the page. An ordered_json object keeps its members
 * in insertion order, so the order of the assignments is the order in the output.
 */
#include "src/legacy_import/legacy_import_report.hpp"

namespace ve::legacy_import {

void to_json(nlohmann::ordered_json& j, const LegacyImportPreview& p) {
  // Starting from a new object drops whatever j held before; old members would otherwise stay and
  // keep their places.
  j = nlohmann::ordered_json::object();
  j["foundFile"] = p.found_file;
  j["filePath"] = p.file_path;
  j["totalLines"] = p.total_lines;
  j["validRows"] = p.valid_rows;
  j["skippedMissingFields"] = p.skipped_missing_fields;
  j["parseErrors"] = p.parse_errors;
  j["alreadyImported"] = p.already_imported;
  j["wouldInsert"] = p.would_insert;
}

void to_json(nlohmann::ordered_json& j, const LegacyImportResult& r) {
  j = nlohmann::ordered_json::object();
  j["foundFile"] = r.found_file;
  j["filePath"] = r.file_path;
  j["totalLines"] = r.total_lines;
  j["parsedRows"] = r.parsed_rows;
  j["insertedRows"] = r.inserted_rows;
  j["skippedMissingFields"] = r.skipped_missing_fields;
  j["skippedDuplicates"] = r.skipped_duplicates;
  j["parseErrors"] = r.parse_errors;
}

}  // namespace ve::legacy_import
