// The ComputerRx folder watcher: the background task that hands the pharmacy
// system's `.TAB` order files to the import, first those already in its
// import/export folder ("existing"), then each one that appears there ("new").
// The folder is rescanned every 2 seconds; files modified in place or removed are
// not looked at. A file is looked at once per appearance: one the import leaves
// behind waits for the next watcher start.
#pragma once
#include <filesystem>
#include <set>
#include <vector>

#include "src/computer_rx/file_import.hpp"
#include "src/platform/runtime/stop_signal.hpp"
#include "src/platform/shell.hpp"

namespace ve::computer_rx {

// Reads the settings and opens the database once, for the task's whole life; ends
// by itself when either fails, and otherwise when `stop` fires. Log lines only
// when `verbose`, but for the import's per-file failures.
void watch_computer_rx_folder(platform::AppHandle app, platform::StopReceiver stop, bool verbose);
// The same with the import's waits and notifications given.
void watch_computer_rx_folder_using(platform::AppHandle app, platform::StopReceiver stop, bool verbose,
                                    const ImportHooks& hooks);

// The `.TAB` entries directly in `folder`, in listing order; none when it cannot be listed.
std::vector<std::filesystem::path> scan_existing_tab_files(const std::filesystem::path& folder, bool verbose);

// Of one change's paths, in their order, those named like `.TAB` files, not being
// imported now and still there.
std::vector<std::filesystem::path> collect_tab_path_set(const std::vector<std::filesystem::path>& paths,
                                                        const std::set<std::filesystem::path>& in_processing);

}  // namespace ve::computer_rx
