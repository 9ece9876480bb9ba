#include "src/computer_rx/poll_interval.hpp"

#include <cmath>
#include <limits>

#include "src/computer_rx/poll_log.hpp"

namespace ve::computer_rx {

std::uint64_t interval_seconds(float hours) {
  const float rounded = std::round(hours * 3600.0f);
  if (std::isnan(rounded) || rounded <= 0.0f) return 0;
  // 2^64 is exact in float; anything at or above it does not fit.
  if (rounded >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

settings::SettingsRead<std::uint64_t> get_computer_rx_interval(const platform::App& app) {
  const log::VerboseLog log(kPollerTarget, settings::read_verbose_logging(app).value_or(false));
  auto rate = settings::read_computer_rx_refresh_rate(app);
  if (!rate) {
    log.info("Could not read interval between computer rx polls: " + settings::display_settings_error(rate.error()));
    return std::unexpected(
        settings::SettingsError{settings::SettingsError::Kind::Parsing, "Failed to get user entered time interval"});
  }
  return interval_seconds(*rate);
}

}  // namespace ve::computer_rx
