#include "src/prime_rx/poll_interval.hpp"

#include "src/poller/poll_interval.hpp"
#include "src/prime_rx/poll_log.hpp"

namespace ve::prime_rx {

settings::SettingsRead<std::uint64_t> get_prime_rx_interval(const platform::App& app) {
  const PollLog log(settings::read_verbose_logging(app).value_or(false));
  auto hours = settings::read_prime_rx_refresh_rate(app);
  if (!hours) {
    log.info("Could not read interval between prime rx polls: " + settings::display_settings_error(hours.error()));
    return std::unexpected(settings::SettingsError{settings::SettingsError::Kind::NotConfigured, {}});
  }
  return poller::seconds_from_hours(*hours);
}

std::chrono::seconds prime_rx_pause(std::uint64_t interval_seconds) {
  constexpr std::uint64_t kShortest = 30;
  constexpr auto kLongest = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::years(100));
  if (interval_seconds < kShortest) return std::chrono::seconds(kShortest);
  if (interval_seconds > static_cast<std::uint64_t>(kLongest.count())) return kLongest;
  return std::chrono::seconds(static_cast<std::int64_t>(interval_seconds));
}

}  // namespace ve::prime_rx
