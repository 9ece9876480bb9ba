// A pharmacy's refresh rate, which its settings give in hours, as the whole seconds
// a poll loop waits, and the pause the loop takes for it; each system states its
// own shortest pause.
#pragma once
#include <chrono>
#include <cstdint>

namespace ve::poller {

// hours × 3600 in single precision, rounded half away from zero. Saturates instead
// of casting: negative and NaN give 0, beyond the range gives the largest value.
std::uint64_t seconds_from_hours(float hours);

// At least `shortest`, so a rate of 0 cannot make the loop spin, and at most a
// century, which the clock can still add to the time.
std::chrono::seconds loop_pause(std::uint64_t interval_seconds, std::chrono::seconds shortest);

}  // namespace ve::poller
