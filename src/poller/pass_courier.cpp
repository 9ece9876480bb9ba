/*
 * Passes the courier settings on, or turns a failed read into one log line and an empty result.
 */
#include "src/poller/pass_courier.hpp"

#include <string>

namespace ve::poller {

std::optional<settings::CourierSettings> read_pass_courier(const platform::App& app, std::string_view system,
                                                           const log::VerboseLog& log) {
  auto courier = settings::read_courier_settings(app);
  if (courier) return std::move(*courier);
  const std::string name(system);
  // Missing configuration is an expected state, so it is kept apart from real read failures.
  if (courier.error().kind == settings::SettingsError::Kind::NotConfigured)
    log.info(name + " poller: courier not configured, skipping tick");
  else
    log.error(name + " poller: failed to read courier settings - " + settings::display_settings_error(courier.error()));
  return std::nullopt;
}

}  // namespace ve::poller
