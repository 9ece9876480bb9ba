// Adding a system's loop: declare it in its subsystem's header
// (void name(platform::AppHandle, const poller::LoopControl&)), include that
// header here and add its line under the pharmacy type that selects it.
#include "src/poller/system_pollers.hpp"

#include "src/pioneer_api/shipment_poller.hpp"

namespace ve::poller {

const PollerRegistry& system_pollers() {
  static const PollerRegistry registry{
      {"PioneerApi", pioneer_api::run_pioneer_poller},
  };
  return registry;
}

}  // namespace ve::poller
