/*
 * Turns the stored refresh rate from hours into whole seconds, folding every read failure into one
 * kind.
 */
#include "src/prime_rx/poll_interval.hpp"

#include "src/poller/poll_interval.hpp"
#include "src/prime_rx/poll_log.hpp"

namespace ve::prime_rx {

settings::SettingsRead<std::uint64_t> get_prime_rx_interval(const platform::App& app) {
  // A verbose flag that cannot be read counts as off, so the cause below then goes unlogged.
  const log::VerboseLog log(kPollerTarget, settings::read_verbose_logging(app).value_or(false));
  auto hours = settings::read_prime_rx_refresh_rate(app);
  if (!hours) {
    log.info("Could not read interval between prime rx polls: " + settings::display_settings_error(hours.error()));
    return std::unexpected(settings::SettingsError{settings::SettingsError::Kind::NotConfigured, {}});
  }
  return poller::seconds_from_hours(*hours);
}

}  // namespace ve::prime_rx
