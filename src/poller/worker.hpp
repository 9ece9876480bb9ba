// The background worker: once per start, the pharmacy type that was read decides
// which poll loop runs. A type with a loop replaces whatever loop ran before; a
// type without one ends the running loop and starts none ("Unknown pharmacy
// type"); a type that could not be read changes nothing.
#pragma once
#include <string>

#include "src/platform/shell.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::poller {

// Runs on the calling task; returns when the loop it started has ended, or at
// once when it starts none. Logs only when `verbose`.
void run_worker(platform::AppHandle app, bool verbose, const settings::SettingsRead<std::string>& pharmacy_type,
                const PollerRegistry& pollers);

}  // namespace ve::poller
