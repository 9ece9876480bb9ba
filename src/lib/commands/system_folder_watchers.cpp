// Adding a system's watcher: declare its task (and its preparation, if any) in its
// subsystem's header, include that header here and add its line under the
// pharmacy type that selects it.
#include "src/lib/commands/system_folder_watchers.hpp"

#include "src/computer_rx/check_files.hpp"
#include "src/computer_rx/folder_watcher.hpp"
#include "src/prime_rx/folder_watcher.hpp"

namespace ve::watcher {

const WatcherRegistry& system_folder_watchers() {
  static const WatcherRegistry registry{
      {"ComputerRX", {computer_rx::check_if_computer_files_exist, computer_rx::watch_computer_rx_folder}},
      {"PrimeRX", {.watch = prime_rx::watch_prime_rx_folder}},
  };
  return registry;
}

}  // namespace ve::watcher
