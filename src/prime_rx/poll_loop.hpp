// The PrimeRx poll loop the background worker runs while "PrimeRX" is the
// pharmacy system: the verbose flag, the interval and the database are taken
// once at its start; then, after each pause, a pass with the courier and PrimeRx
// settings as they are at that moment. It ends when its control says stop, or
// at once when the interval or the database cannot be had.
#pragma once
#include "src/platform/shell.hpp"
#include "src/poller/poll_loop.hpp"

namespace ve::prime_rx {

void run_prime_rx_poller(platform::AppHandle app, const poller::LoopControl& control);

}  // namespace ve::prime_rx
