#include "src/prime_rx/folder_watcher.hpp"

#include <chrono>
#include <filesystem>
#include <optional>

#include "src/commands/page_events.hpp"
#include "src/db/local_database.hpp"
#include "src/platform/desktop/notifications.hpp"
#include "src/platform/files/file_stamp.hpp"
#include "src/platform/files/folder_poller.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/os_error.hpp"
#include "src/platform/runtime/item_queue.hpp"
#include "src/prime_rx/import_archive.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "src/prime_rx/import_run.hpp"
#include "src/settings/settings_readers.hpp"
#include "src/watcher/orders_arrived.hpp"
#include "src/watcher/rescan_interval.hpp"
#include "src/watcher/settings_refused.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::FolderChange;
using platform::FolderChangeKind;
using platform::FolderWatchError;
using platform::FolderWatchItem;
using Items = platform::ItemQueue<FolderWatchItem>;

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::prime_rx::watcher";
constexpr std::chrono::seconds kLongestSettle = 10s;
constexpr watcher::ArrivalNotice kArrivalNotice{.event = commands::page_events::kPrimeCsvProcessed,
                                                .title = "Quenbrook — PrimeRX"};

bool concerns_import_file(const FolderChange& change) {
  if (change.kind != FolderChangeKind::Created && change.kind != FolderChangeKind::Modified) return false;
  for (const fs::path& path : change.paths)
    if (is_import_file_name(path.filename().string())) return true;
  return false;
}

// The pharmacy system may still be writing: wait until the file looks the same
// twice, one rescan apart, but not longer than kLongestSettle. False when the
// stop signal came meanwhile.
bool wait_until_settled(const fs::path& file, const platform::StopReceiver& stop) {
  const auto give_up = std::chrono::steady_clock::now() + kLongestSettle;
  auto last = platform::file_stamp(file);
  while (std::chrono::steady_clock::now() < give_up) {
    if (stop.wait_for(watcher::kRescanInterval)) return false;
    const auto now = platform::file_stamp(file);
    if (now == last) return true;
    last = now;
  }
  return true;
}

// Changes seen while the file settled are covered by the run that follows.
void drop_queued_changes(Items& items, const log::VerboseLog& say) {
  while (auto item = items.pop_for(0ms))
    if (const auto* error = std::get_if<FolderWatchError>(&*item))
      say.error("PrimeRX file watch error: " + error->message);
}

}  // namespace

void watch_prime_rx_folder(platform::AppHandle app, platform::StopReceiver stop, bool verbose) {
  run_prime_rx_watcher(std::move(app), stop, verbose, platform::show_notification);
}

void run_prime_rx_watcher(platform::AppHandle app, const platform::StopReceiver& stop, bool verbose,
                          const watcher::ShowNotification& notify) {
  const log::VerboseLog say(kTarget, verbose);

  auto prime = settings::read_prime_rx_settings(*app);
  if (!prime) return watcher::log_settings_refused(prime.error(), settings::kPrimeRX, say);
  auto database = db::open_database(db::get_database_url(*app));
  if (!database) {
    say.error("Failed to open DB pool for PrimeRX watcher: " + database.error().message);
    return;
  }

  const fs::path folder(prime->settings.primeImportPath);
  const std::string import_path = (folder / import_file_name).string();
  const settings::StoredLocation location = prime->location;
  const DefaultData defaults{prime->settings.locationDefaults.defaultPriceLevelId,
                             prime->settings.locationDefaults.defaultPriceLevelString};

  // The poller reports a folder it cannot read only through its handler and then
  // watches nothing; a task that could never see a change ends here instead.
  std::error_code folder_error;
  if (!fs::is_directory(folder, folder_error)) {
    const std::string e = platform::os_error_text(folder_error ? folder_error.value() : ENOTDIR);
    say.error("Failed to watch directory " + folder.string() + ": " + e);
    return;
  }
  Items items;
  platform::FolderPoller poller(watcher::kRescanInterval,
                                [&items](FolderWatchItem item) { items.push(std::move(item)); });
  const platform::StopSubscription wake_on_stop = stop.on_stop([&items] { items.close(); });
  poller.watch(folder);
  say.info("PrimeRX watcher: watching " + folder.string() + " for import.csv");

  // Rows may have come in while nothing watched (the app closed, or killed
  // between an insertion and the rewrite): a file already there gets a run now.
  std::error_code ec;
  bool due = fs::exists(import_path, ec);
  // No file, nothing refused: a refusal kept from a folder watched before goes.
  if (!due) note_import_outcome(*app, import_path, {});
  std::optional<std::chrono::steady_clock::time_point> retry_at;
  for (;;) {
    if (stop.stopped()) {
      say.info("PrimeRX file watcher cancelled");
      return;
    }
    if (!due) {
      // Nothing but a change, the stop signal (which closes the queue) or a due
      // retry ends this wait.
      auto item = items.pop_until(retry_at);
      if (!item) {
        if (stop.stopped()) continue;
      } else if (const auto* error = std::get_if<FolderWatchError>(&*item)) {
        say.error("PrimeRX file watch error: " + error->message);
        continue;
      } else if (!concerns_import_file(std::get<FolderChange>(*item))) {
        continue;
      } else {
        say.info("PrimeRX watcher: change detected in import.csv, processing...");
        if (!wait_until_settled(import_path, stop)) {
          say.info("PrimeRX file watcher cancelled");
          return;
        }
        drop_queued_changes(items, say);
      }
    }
    due = false;
    retry_at.reset();
    const auto outcome =
        import_prime_file(import_path, location, defaults, *database, prime->settings.createNewLine, verbose);
    note_import_outcome(*app, import_path, outcome);
    // A writer that keeps the file open may add nothing more, so no change would
    // come to try again.
    if (outcome.postponed) {
      retry_at = std::chrono::steady_clock::now() + watcher::kRescanInterval;
      continue;
    }
    watcher::tell_orders_arrived(*app, kArrivalNotice, outcome.inserted.size(), notify, say);
  }
}

}  // namespace ve::prime_rx
