// The folder watchers of the pharmacy systems this program watches for order files.
#pragma once
#include "src/watcher/folder_watchers.hpp"

namespace ve::watcher {

const WatcherRegistry& system_folder_watchers();

}  // namespace ve::watcher
