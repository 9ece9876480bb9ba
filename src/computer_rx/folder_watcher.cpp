/*
 * Runs one blocking task that feeds order files to process_tab_file. A FolderPoller pushes folder
 * changes into a queue, while this task first imports what the folder already holds and then takes
 * queued changes one by one. Imports run on the task itself, so changes that come in meanwhile
 * wait in the queue. Firing stop closes the queue, which wakes the task so that it can end.
 * Settings or a database that cannot be opened, or a folder that cannot be watched, end it before
 * the loop.
 */
#include "src/computer_rx/folder_watcher.hpp"

#include <fmt/format.h>

#include <system_error>

#include "src/computer_rx/database_pool.hpp"
#include "src/computer_rx/folder_watcher_log.hpp"
#include "src/computer_rx/tab_file_names.hpp"
#include "src/platform/files/folder_poller.hpp"
#include "src/platform/os_error.hpp"
#include "src/platform/runtime/item_queue.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/watcher/rescan_interval.hpp"
#include "src/watcher/settings_refused.hpp"

namespace ve::computer_rx {

namespace fs = std::filesystem;

std::vector<fs::path> scan_existing_tab_files(const fs::path& folder, bool verbose) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  std::vector<fs::path> found;
  std::error_code ec;
  // The error_code forms of the constructor and of increment report failures through ec instead of
  // throwing, so an unreadable folder cannot end the task.
  fs::directory_iterator it(folder, ec), end;
  if (ec) {
    log.error("ComputerRX watcher: failed to scan " + quoted_path(folder) + " for existing .tab files - " +
              platform::os_error_text(ec.value()));
    return found;
  }
  // An entry that cannot be read ends the listing with what was read so far.
  for (; !ec && it != end; it.increment(ec))
    if (is_tab_file_path(it->path())) found.push_back(it->path());
  if (!found.empty())
    log.info(fmt::format("ComputerRX watcher: {} existing .tab file(s) found at startup: {}", found.size(),
                         quoted_paths(found)));
  return found;
}

std::vector<fs::path> collect_tab_path_set(const std::vector<fs::path>& paths,
                                           const std::set<fs::path>& in_processing) {
  std::vector<fs::path> kept;
  for (const auto& path : paths) {
    // With an error_code, status does not throw. A path that is gone, or whose state cannot be
    // found out, counts as not existing and is dropped.
    std::error_code ec;
    if (is_tab_file_path(path) && !in_processing.contains(path) && fs::exists(fs::status(path, ec)))
      kept.push_back(path);
  }
  return kept;
}

void watch_computer_rx_folder(platform::AppHandle app, platform::StopReceiver stop, bool verbose) {
  watch_computer_rx_folder_using(std::move(app), std::move(stop), verbose, desktop_import_hooks());
}

void watch_computer_rx_folder_using(platform::AppHandle app, platform::StopReceiver stop, bool verbose,
                                    const ImportHooks& hooks) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  auto computer_rx = settings::read_computer_rx_settings(*app);
  if (!computer_rx) return watcher::log_settings_refused(computer_rx.error(), settings::kComputerRX, log);
  auto pool = open_computer_rx_pool(*app);
  if (!pool) {
    log.error("Failed to connect to database in computer rx file watcher: " + pool.error());
    return;
  }
  // Refers into computer_rx, which lives as long as this function, so settings saved later do not
  // reach the running task.
  const settings::StoredComputerRXPharmacySettings& snapshot = computer_rx->settings;
  const fs::path folder = snapshot.computerImportExportPath;

  // Declared before the poller and the stop subscription because both callbacks hold a reference
  // to it; locals are destroyed in reverse order, so the queue goes last.
  platform::ItemQueue<platform::FolderWatchItem> queue;
  platform::FolderPoller poller(watcher::kRescanInterval,
                                [&queue](platform::FolderWatchItem item) { queue.push(std::move(item)); });
  // The loop waits on the queue without a deadline, so without this close a stop would go
  // unnoticed until the next folder change.
  const platform::StopSubscription wake_on_stop = stop.on_stop([&queue] { queue.close(); });
  // Watching begins before the listing, so a file created while the task starts is
  // in the listing or reported as created, never in neither.
  try {
    poller.watch(folder);
  } catch (const std::system_error& e) {
    log.error("Failed to watch ComputerRX directory " + quoted_path(folder) + ": " + e.what());
    return;
  }
  const std::vector<fs::path> existing = scan_existing_tab_files(folder, verbose);
  std::set<fs::path> in_processing(existing.begin(), existing.end());
  log.info("ComputerRX watcher: watching " + quoted_path(folder) + " for new *.tab files");
  process_tab_file(existing, "existing", snapshot, *app, *pool, verbose, hooks);
  // Changes queued during the startup import are read only after this. A startup file also
  // reported as created is dropped by the existence check if the import deleted it; otherwise it
  // is imported once more.
  for (const auto& path : existing) in_processing.erase(path);

  for (;;) {
    // Checked between batches only, so a batch under way when stop fires is finished first.
    if (stop.stopped()) {
      log.info("ComputerRX file watcher cancelled");
      return;
    }
    auto item = queue.pop_until(std::nullopt);
    // A closed queue yields no item; going round again reaches the stop check, which ends the
    // task.
    if (!item) continue;
    if (const auto* error = std::get_if<platform::FolderWatchError>(&*item)) {
      log.error("ComputerRX file watch error: " + error->message);
      continue;
    }
    const auto& change = std::get<platform::FolderChange>(*item);
    if (change.kind != platform::FolderChangeKind::Created) continue;
    const std::vector<fs::path> kept = collect_tab_path_set(change.paths, in_processing);
    if (kept.empty()) continue;
    in_processing.insert(kept.begin(), kept.end());
    process_tab_file(kept, "new", snapshot, *app, *pool, verbose, hooks);
    for (const auto& path : kept) in_processing.erase(path);
  }
}

}  // namespace ve::computer_rx
