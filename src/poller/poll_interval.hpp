// A pharmacy's refresh rate, which its settings give in hours, as the whole seconds
// a poll loop waits; each system's loop sets its own shortest pause on top.
#pragma once
#include <cstdint>

namespace ve::poller {

// hours × 3600 in single precision, rounded half away from zero. Saturates instead
// of casting: negative and NaN give 0, beyond the range gives the largest value.
std::uint64_t seconds_from_hours(float hours);

}  // namespace ve::poller
