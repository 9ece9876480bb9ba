// Adding a system's loop: declare it in its subsystem's header
// (void name(platform::AppHandle, const poller::LoopControl&)), include that
// header here and add its line under the pharmacy type that selects it.
#include "src/lib/commands/system_pollers.hpp"

#include "src/computer_rx/poll_loop.hpp"
#include "src/pioneer_api/shipment_poller.hpp"
#include "src/prime_rx/poll_loop.hpp"

namespace ve::poller {

const PollerRegistry& system_pollers() {
  static const PollerRegistry registry{
      {"PrimeRX", prime_rx::run_prime_rx_poller},
      {"ComputerRX", computer_rx::run_computer_rx_poller},
      {"PioneerApi", pioneer_api::run_pioneer_poller},
  };
  return registry;
}

}  // namespace ve::poller
