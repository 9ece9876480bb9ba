// How long the PrimeRx poll loop waits between passes: the pharmacy's refresh
// rate, written in hours, as whole seconds.
#pragma once
#include <chrono>
#include <cstdint>

#include "src/settings/settings_readers.hpp"

namespace ve::prime_rx {

// The refresh rate in seconds. Every failure is NotConfigured; its cause is only
// logged, when the pharmacy's verbose flag is on.
settings::SettingsRead<std::uint64_t> get_prime_rx_interval(const platform::App& app);

// The pause the loop actually takes: at least 30 s, so a rate of 0 cannot make it
// spin, and at most a century, which the timer can still add to the clock.
std::chrono::seconds prime_rx_pause(std::uint64_t interval_seconds);

}  // namespace ve::prime_rx
