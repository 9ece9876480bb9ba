// The log lines of the legacy order commands. Line faults go out only when the
// pharmacy's verboseLogging setting is on; every run ends with one summary line of
// counts, whatever that setting, so an import that left orders behind shows in the
// log even when nobody turned verbose logging on.
#pragma once
#include <string_view>

#include "src/legacy_import/legacy_import_report.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::platform {
class App;
}

namespace ve::legacy_import {

inline constexpr std::string_view kLogTarget = "vazazovid_urirudav_uri::settings::commands";

// The pharmacy's verboseLogging setting; false when it cannot be read.
bool read_verbose_flag(const platform::App& app);

class LineLog {
 public:
  explicit LineLog(bool verbose) : verbose_(verbose) {}
  bool verbose() const { return verbose_; }
  // `text` followed directly by `error`, at level Error, when verbose.
  void fault(std::string_view text, std::string_view error = {}) const;

 private:
  bool verbose_;
};

void log_summary(std::string_view command, const LegacyImportPreview& preview);
void log_summary(std::string_view command, const LegacyImportResult& result);
void log_summary(std::string_view command, const settings::SettingsError& error);

// The outcome, after its summary line.
template <class Report>
settings::SettingsRead<Report> summarised(std::string_view command, settings::SettingsRead<Report> outcome) {
  if (outcome)
    log_summary(command, *outcome);
  else
    log_summary(command, outcome.error());
  return outcome;
}

}  // namespace ve::legacy_import
