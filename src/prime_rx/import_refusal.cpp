/*
 * Keeps one standing refusal reason in the app's ImportRefusal state, under its lock.
 * note_import_outcome compares a run's reason with the kept one and, only when they differ,
 * stores, logs and emits it. current_import_refusal gives the same string back to a later caller,
 * with empty meaning no refusal.
 */
#include "src/prime_rx/import_refusal.hpp"

#include <nlohmann/json.hpp>

#include "src/commands/page_events.hpp"
#include "src/platform/log/log.hpp"

namespace ve::prime_rx {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::prime_rx::watcher";

// An empty reason travels as JSON null, which tells the page that the refusal has ended.
nlohmann::json reason_payload(const std::string& reason) {
  return {{"reason", reason.empty() ? nlohmann::json(nullptr) : nlohmann::json(reason)}};
}

}  // namespace

void note_import_outcome(platform::App& app, const std::string& file_path, const ImportOutcome& outcome) {
  // A postponed run that carries a reason, such as a database that cannot save, goes on and is
  // told.
  if (outcome.postponed && outcome.refused.empty()) return;
  auto& state = app.state<ImportRefusal>();
  // Held while it tells, so the page hears the changes in the order they were made.
  const std::lock_guard hold(state.lock);
  if (state.reason == outcome.refused) return;
  state.reason = outcome.refused;
  if (outcome.refused.empty())
    log::write(log::Level::Info, kTarget, "import.csv at " + file_path + " is taken in again");
  else
    log::write(log::Level::Error, kTarget,
               "import.csv at " + file_path + " cannot be read: " + outcome.refused +
                   ". New orders wait until it is corrected; said once until a run takes the file in");
  app.emit(commands::page_events::kPrimeImportRefusal, reason_payload(outcome.refused));
}

std::optional<std::string> current_import_refusal(platform::App& app) {
  auto& state = app.state<ImportRefusal>();
  const std::lock_guard hold(state.lock);
  if (state.reason.empty()) return std::nullopt;
  return state.reason;
}

}  // namespace ve::prime_rx
