/*
 * Chooses the log level by the error's kind; only the error level carries the settings error's own
 * text, since the warning already says everything.
 */
#include "src/watcher/settings_refused.hpp"

#include <string>

namespace ve::watcher {

void log_settings_refused(const settings::SettingsError& error, std::string_view system, const log::VerboseLog& log) {
  const std::string name(system);
  if (error.kind == settings::SettingsError::Kind::NotConfigured)
    log.warn(name + " not configured — file watcher not started");
  else
    log.error("Failed to read " + name + " settings: " + settings::display_settings_error(error));
}

}  // namespace ve::watcher
