// The poll loops of the pharmacy systems this program runs in the background.
#pragma once
#include "src/poller/poll_loop.hpp"

namespace ve::poller {

const PollerRegistry& system_pollers();

}  // namespace ve::poller
