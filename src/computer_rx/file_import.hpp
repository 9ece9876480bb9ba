// The import of a batch of ComputerRx order files: each file becomes one new row
// of table `computer` (status New) completed from the lookup files, and is deleted
// once stored; a file whose ticket is stored already, or that fails, stays. The
// page then hears of the batch through `computer-tab-processed`, and a desktop
// notification counts the new orders when there are any.
//
// Nothing locks a file that is still being written here, so a file is read only
// once its size and modification time held still over the wait before an attempt,
// and an empty file counts as not yet written; both are tried again within the
// attempts.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "src/platform/shell.hpp"
#include "src/settings/settings_views.hpp"
#include "src/sqlite/sqlite.hpp"
#include "src/watcher/orders_arrived.hpp"

namespace ve::computer_rx {

inline constexpr int kParseAttempts = 5;

// What the import waits with and shows its notification through; tests give their own.
struct ImportHooks {
  std::function<void(std::chrono::milliseconds)> sleep;
  watcher::ShowNotification notify;
};

// The thread's own sleep and the desktop's notifications.
const ImportHooks& desktop_import_hooks();

// Files one after another, in the given order; returns when the event and the
// notification are done. Never fails: each problem is logged and the next file
// taken. Only `computerSystemDataPath` of `settings` is read; the location and
// its defaults are read from the settings file afresh for every file. `reason`
// only names the batch in the first log line.
void process_tab_file(const std::vector<std::filesystem::path>& paths, std::string_view reason,
                      const settings::StoredComputerRXPharmacySettings& settings, platform::App& app,
                      sqlite::Connection& pool, bool verbose, const ImportHooks& hooks = desktop_import_hooks());

}  // namespace ve::computer_rx
