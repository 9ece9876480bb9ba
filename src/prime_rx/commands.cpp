/*
 * Answers the page's requests on PrimeRx orders by lending them the poll loop's own tick, one
 * DELETE, or a look at the stored import refusal. Settings and the database connection are read
 * afresh inside the call, so nothing is shared with the loop but the pass lock and the database
 * file. Errors that stop a command become plain text, and a command that merely succeeds answers
 * JSON null.
 */
#include "src/prime_rx/commands.hpp"

#include "src/db/local_database.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/prime_rx/database_pool.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/prime_rx/poll_statements.hpp"
#include "src/prime_rx/poll_tick.hpp"

namespace ve::prime_rx {

commands::CommandResult sync_prime_orders(const commands::ArgReader& args) {
  platform::App& app = *args.app();
  // Unlike the loop, a missing courier configuration is the page's to hear about.
  auto courier = settings::read_courier_settings(app);
  if (!courier) return std::unexpected(settings::display_settings_error(courier.error()));
  // A verbose setting that cannot be read counts as off, so it silences the log but does not stop
  // the pass.
  const log::VerboseLog log(kPollerTarget, settings::read_verbose_logging(app).value_or(false));
  auto pool = open_prime_rx_pool(app);
  if (!pool) {
    const std::string text = "Error getting db pool: " + settings::display_settings_error(pool.error());
    log.error(text);
    return std::unexpected(text);
  }
  // Read before the lock is taken, so a call that has to wait for the loop's pass still runs with
  // the values found here.
  auto prime = settings::read_prime_rx_settings(app);
  if (!prime) return std::unexpected(settings::display_settings_error(prime.error()));
  {
    // Never used by name, but it must have one: an unnamed temporary would release the lock before
    // the tick runs. The braces end the lock before the answer is returned.
    auto pass = poller::lock_pass(app, settings::kPrimeRX);
    run_prime_rx_tick(app, *pool, *courier, prime->settings.primeExportPath,
                      prime->settings.locationDefaults.deliveryHistory);
  }
  return nullptr;
}

commands::CommandResult clear_canceled_prime_orders(const commands::ArgReader& args) {
  auto pool = db::open_database(db::get_database_url(*args.app()));
  if (!pool) return std::unexpected(std::move(pool.error().message));
  // The count of deleted rows is not looked at, so having nothing to delete is a success too.
  if (auto deleted = run_statement(*pool, "DELETE FROM prime WHERE status = -1"); !deleted)
    return std::unexpected(std::move(deleted.error().message));
  return nullptr;
}

commands::CommandResult get_prime_import_refusal(const commands::ArgReader& args) {
  const auto reason = current_import_refusal(*args.app());
  return reason ? nlohmann::ordered_json(*reason) : nlohmann::ordered_json(nullptr);
}

}  // namespace ve::prime_rx
