/*
 * Runs the page's two order commands and turns their failures into rejections.
 * sync_computer_orders gathers a connection, the ComputerRx settings and the courier settings, and
 * only then takes the pass lock and runs one tick. clear_canceled_computer_orders needs just the
 * connection and a single delete.
 */
#include "src/computer_rx/commands.hpp"

#include "src/computer_rx/database_pool.hpp"
#include "src/computer_rx/poll_log.hpp"
#include "src/computer_rx/poll_tick.hpp"
#include "src/poller/poll_loop.hpp"

namespace ve::computer_rx {
namespace {

// The text becomes a JSON string value; it is not parsed as JSON.
std::unexpected<nlohmann::ordered_json> rejected(const std::string& text) {
  return std::unexpected(nlohmann::ordered_json(text));
}

}  // namespace

commands::CommandResult sync_computer_orders(const commands::ArgReader& args) {
  platform::App& app = *args.app();
  const bool verbose = settings::read_verbose_logging(app).value_or(false);
  const log::VerboseLog log(kPollerTarget, verbose);
  auto pool = open_computer_rx_pool(app);
  if (!pool) {
    const std::string text = "Error getting db pool: " + pool.error();
    log.error(text);
    return rejected(text);
  }
  auto computer_rx = settings::read_computer_rx_settings(app);
  if (!computer_rx) return rejected(settings::display_settings_error(computer_rx.error()));
  auto courier = settings::read_courier_settings(app);
  if (!courier) {
    // Having no courier set up is a normal state, so the call resolves with null and no tick runs;
    // other read failures reject it.
    if (courier.error().kind == settings::SettingsError::Kind::NotConfigured) {
      log.info("sync_computer_orders: courier not configured, skipping");
      return nullptr;
    }
    const std::string text = settings::display_settings_error(courier.error());
    log.error("sync_computer_orders: failed to read courier settings - " + text);
    return rejected(text);
  }
  // Named so that it lasts until the function returns, past the end of the tick. It is taken after
  // the checks above, so a call that fails early does not wait for a running pass.
  auto pass = poller::lock_pass(app, settings::kComputerRX);
  run_computer_rx_tick(app, *pool, *courier, computer_rx->settings,
                       computer_rx->settings.locationDefaults.deliveryHistory, verbose);
  return nullptr;
}

commands::CommandResult clear_canceled_computer_orders(const commands::ArgReader& args) {
  auto pool = open_computer_rx_pool(*args.app());
  if (!pool) return rejected(pool.error());
  // Matching no rows is not an error in SQLite, so a call with nothing to clear also resolves with
  // null.
  if (auto deleted = pool->execute("DELETE FROM computer WHERE status = -1"); !deleted)
    return rejected(deleted.error().message);
  return nullptr;
}

}  // namespace ve::computer_rx
