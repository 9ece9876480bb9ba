/*
 * Sends the lines of the import commands to one log target. LineLog::fault drops its line unless
 * verbose, while the log_summary overloads always write: counts at info level, an error at warn
 * level.
 */
#include "src/legacy_import/import_log.hpp"

#include <fmt/format.h>

#include "src/platform/log/log.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::legacy_import {

// A settings read without a value counts as false, so it silences the line faults and does not
// stop the command.
bool read_verbose_flag(const platform::App& app) { return settings::read_verbose_logging(app).value_or(false); }

void LineLog::fault(std::string_view text, std::string_view error) const {
  if (!verbose_) return;
  std::string line(text);
  // Nothing is put between the two parts, so a text that expects an error must bring its own ": "
  // at the end.
  line.append(error);
  log::error(kLogTarget, line);
}

void log_summary(std::string_view command, const LegacyImportPreview& p) {
  log::info(kLogTarget, fmt::format("{}: foundFile={} totalLines={} validRows={} skippedMissingFields={} "
                                    "parseErrors={} alreadyImported={} wouldInsert={}",
                                    command, p.found_file, p.total_lines, p.valid_rows, p.skipped_missing_fields,
                                    p.parse_errors, p.already_imported, p.would_insert));
}

void log_summary(std::string_view command, const LegacyImportResult& r) {
  log::info(kLogTarget, fmt::format("{}: foundFile={} totalLines={} parsedRows={} insertedRows={} "
                                    "skippedMissingFields={} skippedDuplicates={} parseErrors={}",
                                    command, r.found_file, r.total_lines, r.parsed_rows, r.inserted_rows,
                                    r.skipped_missing_fields, r.skipped_duplicates, r.parse_errors));
}

// An outcome with an error holds no report, so there are no counts to print.
void log_summary(std::string_view command, const settings::SettingsError& error) {
  log::warn(kLogTarget, fmt::format("{}: ended with an error, nothing counted: {}", command,
                                    settings::display_settings_error(error)));
}

}  // namespace ve::legacy_import
