/*
 * Settles the interval and opens one connection, then alternates a pause with a pass until the
 * pause reports a stop. A failure before the loop ends the poller, while unreadable settings
 * inside a pass cost that pass alone.
 */
#include "src/computer_rx/poll_loop.hpp"

#include <fmt/format.h>

#include "src/computer_rx/database_pool.hpp"
#include "src/computer_rx/poll_interval.hpp"
#include "src/computer_rx/poll_log.hpp"
#include "src/computer_rx/poll_tick.hpp"
#include "src/poller/pass_courier.hpp"
#include "src/poller/poll_interval.hpp"

namespace ve::computer_rx {

void run_computer_rx_pass(platform::App& app, sqlite::Connection& pool, bool verbose,
                          const poller::LoopControl& control) {
  const log::VerboseLog log(kPollerTarget, verbose);
  const auto courier = poller::read_pass_courier(app, settings::kComputerRX, log);
  if (!courier) return;
  auto computer_rx = settings::read_computer_rx_settings(app);
  if (!computer_rx) {
    log.error("failed to get ComputerRX settings - " + settings::display_settings_error(computer_rx.error()));
    return;
  }
  // The named variable keeps the lock until the function returns, so it covers the whole tick. The
  // settings were read before any wait for it.
  auto pass = control.lock_pass();
  run_computer_rx_tick(app, pool, *courier, computer_rx->settings,
                       computer_rx->settings.locationDefaults.deliveryHistory, verbose);
}

void run_computer_rx_poller(platform::AppHandle app, const poller::LoopControl& control) {
  const bool verbose = settings::read_verbose_logging(*app).value_or(false);
  const log::VerboseLog log(kPollerTarget, verbose);
  auto interval = get_computer_rx_interval(*app);
  if (!interval) {
    log.error("Error getting computer time interval: " + settings::display_settings_error(interval.error()));
    return;
  }
  // An interval of 0 seconds, for example, is reported as too short and becomes 60, so the start
  // line below shows the value in use.
  if (*interval < static_cast<std::uint64_t>(kShortestPause.count())) {
    log.warn(fmt::format("ComputerRX poller: an interval of {} seconds is too short, using {} seconds", *interval,
                         kShortestPause.count()));
    *interval = kShortestPause.count();
  }
  log.info(fmt::format("ComputerRX poller started. Checking every {} seconds", *interval));
  auto pool = open_computer_rx_pool(*app);
  if (!pool) {
    log.error("Error getting db pool: " + pool.error());
    return;
  }
  // The loop pauses before it works, so the first pass comes one interval after the start.
  const auto pause = poller::loop_pause(*interval, kShortestPause);
  while (control.pause(pause)) run_computer_rx_pass(*app, *pool, verbose, control);
}

}  // namespace ve::computer_rx
