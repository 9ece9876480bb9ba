/*
 * Turns the stored refresh rate from hours into seconds for the poll loop.
 */
#include "src/computer_rx/poll_interval.hpp"

#include "src/computer_rx/poll_log.hpp"
#include "src/poller/poll_interval.hpp"

namespace ve::computer_rx {

settings::SettingsRead<std::uint64_t> get_computer_rx_interval(const platform::App& app) {
  // An unreadable flag counts as off; the reader's own error then goes unlogged and the caller is
  // left with the general Parsing error.
  const log::VerboseLog log(kPollerTarget, settings::read_verbose_logging(app).value_or(false));
  auto rate = settings::read_computer_rx_refresh_rate(app);
  if (!rate) {
    log.info("Could not read interval between computer rx polls: " + settings::display_settings_error(rate.error()));
    return std::unexpected(
        settings::SettingsError{settings::SettingsError::Kind::Parsing, "Failed to get user entered time interval"});
  }
  return poller::seconds_from_hours(*rate);
}

}  // namespace ve::computer_rx
