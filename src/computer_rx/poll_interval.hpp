// How long the ComputerRx poll loop sleeps between passes: the user's refresh
// rate, in hours, as whole seconds.
#pragma once
#include <chrono>
#include <cstdint>

#include "src/platform/shell.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::computer_rx {

// The loop's shortest pause: below it the loop would hammer the courier.
inline constexpr std::chrono::seconds kShortestPause{60};

// The refresh rate in seconds. The reader's own error is logged (info, when the
// verbose flag reads true) and replaced by Parsing("Failed to get user entered
// time interval").
settings::SettingsRead<std::uint64_t> get_computer_rx_interval(const platform::App& app);

}  // namespace ve::computer_rx
