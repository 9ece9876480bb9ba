/*
 * Starts the background poller and the folder watcher as named tasks and restarts them on request.
 * Settings access and the tables of pollers and watchers come in through Background, so the
 * functions work with whatever set they are given. The watcher goes through a dispatcher task that
 * waits, reads the pharmacy type and then starts or stops watching.
 */
#include "src/lib/background.hpp"

#include <thread>

#include "src/lib/commands/system_folder_watchers.hpp"
#include "src/lib/commands/system_pollers.hpp"
#include "src/platform/log/log.hpp"
#include "src/poller/worker.hpp"

namespace ve::lib {
namespace {

constexpr std::string_view kWorkerTarget = "vazazovid_urirudav_uri::poller::worker";
constexpr std::string_view kWatcherTarget = "vazazovid_urirudav_uri::watcher::watcher";

// A setting that can't be read counts as false, without a message; start_worker reads it directly
// because it logs that failure.
bool verbose_or_false(const platform::App& app, const Background& background) {
  return background.read_verbose_logging(app).value_or(false);
}

}  // namespace

const Background& program_background() {
  // Built once, on first use, and holds pointers to the system tables, not copies.
  static const Background background{
      .read_verbose_logging = settings::read_verbose_logging,
      .read_pharmacy_type = settings::read_pharmacy_type,
      .pollers = &poller::system_pollers(),
      .watchers = &watcher::system_folder_watchers(),
  };
  return background;
}

void start_worker(const platform::AppHandle& app, const Background& background) {
  auto verbose = background.read_verbose_logging(*app);
  if (!verbose)
    log::warn(kWorkerTarget, "start_worker: could not read verbose_logging setting: " +
                                 settings::debug_settings_error(verbose.error()));
  // Captures by value, as the task may outlive this call. Verbosity is fixed before the spawn, but
  // the pharmacy type is read when the task runs.
  app->tasks().spawn("background poller", [app, background, verbose = verbose.value_or(false)] {
    poller::run_worker(app, verbose, background.read_pharmacy_type(*app), *background.pollers);
  });
}

void start_watcher(const platform::AppHandle& app, const Background& background) {
  const bool verbose = verbose_or_false(*app, background);
  app->tasks().spawn("watcher dispatcher", [app, background, verbose] { dispatch_watcher(app, verbose, background); });
}

void dispatch_watcher(const platform::AppHandle& app, bool verbose, const Background& background) {
  const log::VerboseLog say(kWatcherTarget, verbose);
  // The type is read after the delay, so a change made meanwhile counts. The wait runs on the
  // task, not on the caller of start_watcher.
  std::this_thread::sleep_for(background.dispatch_delay);
  auto type = background.read_pharmacy_type(*app);
  if (!type) {
    say.warn("Watcher dispatcher: unable to read pharmacy type: " + settings::display_settings_error(type.error()));
    return;
  }
  say.info("Watcher dispatcher: starting watcher for " + *type);
  const auto found = background.watchers->find(*type);
  if (found == background.watchers->end()) {
    say.info("Watcher dispatcher: no file watcher needed for " + *type);
    // A watcher of the system selected before must not go on watching.
    watcher::stop_folder_watcher(*app);
    return;
  }
  const watcher::FolderWatcher& folder_watcher = found->second;
  // prepare is optional and must run before watching starts.
  if (folder_watcher.prepare) folder_watcher.prepare(app);
  // Verbosity is read afresh here; the parameter governs the dispatcher's own messages.
  watcher::start_folder_watcher(app, found->first, folder_watcher, verbose_or_false(*app, background));
}

// Stops nothing itself: it spawns again under the same task name.
void restart_worker(const platform::AppHandle& app, const Background& background) {
  log::VerboseLog(kWorkerTarget, verbose_or_false(*app, background))
      .info("restart_worker called — restarting background poller");
  start_worker(app, background);
}

// Goes through the full dispatch again, delay included.
void restart_watcher(const platform::AppHandle& app, const Background& background) {
  log::VerboseLog(kWatcherTarget, verbose_or_false(*app, background))
      .info("restart_watcher called — restarting file watcher");
  start_watcher(app, background);
}

}  // namespace ve::lib
