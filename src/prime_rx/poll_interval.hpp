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

// The loop's shortest pause.
inline constexpr std::chrono::seconds kShortestPause{30};

}  // namespace ve::prime_rx
