// Adding a system's watcher: declare its task (and its preparation, if any) in its
// subsystem's header, include that header here and add its line under the
// pharmacy type that selects it.
#include "src/watcher/system_folder_watchers.hpp"

#include "src/prime_rx/watcher.hpp"

namespace ve::watcher {

const WatcherRegistry& system_folder_watchers() {
  static const WatcherRegistry registry{
      {"PrimeRX", {.watch = prime_rx::watch_prime_rx_folder}},
  };
  return registry;
}

}  // namespace ve::watcher
