// Whether import.csv stands refused, and why: a file the app cannot read, or
// orders the database cannot keep, is refused again at every run until someone
// acts, so the reason is logged once (whatever the verbose setting) and kept for
// the page, which hears every change and can ask for it when the board opens.
#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "src/platform/shell.hpp"
#include "src/prime_rx/import_run.hpp"

namespace ve::prime_rx {

// The app's managed state; empty while import.csv is taken in.
struct ImportRefusal {
  std::mutex lock;
  std::string reason;
};

// Keeps how a run at `file_path` ended: a new reason is logged at Error and sent
// to the page, and a run that took the file (or found none) ends the refusal. A
// run put off because the file was in use changes nothing.
void note_import_outcome(platform::App& app, const std::string& file_path, const ImportOutcome& outcome);

// The standing reason, if any.
std::optional<std::string> current_import_refusal(platform::App& app);

}  // namespace ve::prime_rx
