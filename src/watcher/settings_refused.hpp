// Why a folder watcher ends at its start when its system's settings cannot be read.
#pragma once
#include <string_view>

#include "src/platform/log/log.hpp"
#include "src/settings/settings_error.hpp"

namespace ve::watcher {

// A system not configured is a warning, any other failure an error; `system`
// names it ("PrimeRX").
void log_settings_refused(const settings::SettingsError& error, std::string_view system, const log::VerboseLog& log);

}  // namespace ve::watcher
