// Where the ComputerRx background work writes its lines (only while the
// pharmacy's verbose flag is set).
#pragma once
#include <string_view>

#include "src/platform/log/log.hpp"

namespace ve::computer_rx {

inline constexpr std::string_view kPollerTarget = "vazazovid_urirudav_uri::computer_rx::poller";
inline constexpr std::string_view kDatabaseTarget = "vazazovid_urirudav_uri::computer_rx::database";

}  // namespace ve::computer_rx
