#include "src/poller/worker.hpp"

#include "src/platform/log/log.hpp"

namespace ve::poller {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::poller::worker";

}  // namespace

void run_worker(platform::AppHandle app, bool verbose, const settings::SettingsRead<std::string>& pharmacy_type,
                const PollerRegistry& pollers) {
  const log::VerboseLog log(kTarget, verbose);
  if (!pharmacy_type) {
    log.warn("start_worker: unable to read pharmacy type: " + settings::debug_settings_error(pharmacy_type.error()));
    return;
  }
  log.info("start_worker: starting poller for " + *pharmacy_type);
  auto& state = app->state<PollerState>();
  const auto loop = pollers.find(*pharmacy_type);
  if (loop == pollers.end()) {
    log.warn("Unknown pharmacy type");
    // The system changed to one without a poller: the old system's loop must not go on.
    state.stop();
    return;
  }
  state.run(std::move(app), loop->first, loop->second);
}

}  // namespace ve::poller
