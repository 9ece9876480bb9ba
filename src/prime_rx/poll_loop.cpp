#include "src/prime_rx/poll_loop.hpp"

#include <fmt/format.h>

#include "src/poller/pass_courier.hpp"
#include "src/poller/poll_interval.hpp"
#include "src/prime_rx/database_pool.hpp"
#include "src/prime_rx/poll_interval.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/prime_rx/poll_tick.hpp"
#include "src/prime_rx/settle_exports.hpp"

namespace ve::prime_rx {
namespace {

// A pass skipped for want of settings waits for the next pause like any other.
void run_pass(platform::App& app, sqlite::Connection& pool, const log::VerboseLog& log) {
  const auto courier = poller::read_pass_courier(app, settings::kPrimeRX, log);
  if (!courier) return;
  auto prime = settings::read_prime_rx_settings(app);
  if (!prime) {
    log.error("failed to get prime rx settings - " + settings::display_settings_error(prime.error()));
    return;
  }
  run_prime_rx_tick(app, pool, *courier, prime->settings.primeExportPath,
                    prime->settings.locationDefaults.deliveryHistory);
}

}  // namespace

void run_prime_rx_poller(platform::AppHandle app, const poller::LoopControl& control) {
  const log::VerboseLog log(kPollerTarget, settings::read_verbose_logging(*app).value_or(false));
  auto interval = get_prime_rx_interval(*app);
  if (!interval) {
    log.error("Error getting prime time interval: " + settings::display_settings_error(interval.error()));
    return;
  }
  const auto pause = poller::loop_pause(*interval, kShortestPause);
  log.info(fmt::format("PrimeRX poller started. Checking every {} seconds", pause.count()));
  auto pool = open_prime_rx_pool(*app);
  if (!pool) {
    log.error("Error getting db pool: " + settings::display_settings_error(pool.error()));
    return;
  }
  {
    // A cut line a stop left in export.csv must not wait a whole pause for the pharmacy system to read it.
    auto pass = control.lock_pass();
    settle_exports(*app, *pool, log);
  }
  while (control.pause(pause)) {
    auto pass = control.lock_pass();
    run_pass(*app, *pool, log);
  }
}

}  // namespace ve::prime_rx
