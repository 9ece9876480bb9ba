// Where the PrimeRx poll loop, its passes and the PrimeRx commands write their
// lines, each written only while the pharmacy's verbose flag was on when read.
#pragma once
#include <string_view>

#include "src/platform/log/log.hpp"

namespace ve::prime_rx {

inline constexpr std::string_view kPollerTarget = "vazazovid_urirudav_uri::prime_rx::poller";

}  // namespace ve::prime_rx
